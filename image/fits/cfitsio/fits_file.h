#pragma once

#include <fitsio.h>

// A CFITSIO file handle, closed when the object goes.
class FitsFile {
 public:
  FitsFile() = default;
  ~FitsFile() {
    int status = 0;
    if (file_ != nullptr) fits_close_file(file_, &status);
  }
  FitsFile(const FitsFile&) = delete;
  FitsFile& operator=(const FitsFile&) = delete;

  fitsfile** Handle() { return &file_; }
  fitsfile* Get() const { return file_; }

 private:
  fitsfile* file_ = nullptr;
};
