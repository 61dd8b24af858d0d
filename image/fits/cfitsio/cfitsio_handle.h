#pragma once

#include <fitsio.h>

// A CFITSIO file handle, closed when the object goes.
class CfitsioHandle {
 public:
  CfitsioHandle() = default;
  ~CfitsioHandle() {
    int status = 0;
    if (file_ != nullptr) fits_close_file(file_, &status);
  }
  CfitsioHandle(const CfitsioHandle&) = delete;
  CfitsioHandle& operator=(const CfitsioHandle&) = delete;

  fitsfile** Handle() { return &file_; }
  fitsfile* Get() const { return file_; }

 private:
  fitsfile* file_ = nullptr;
};
