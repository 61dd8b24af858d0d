#include <optional>

#include "app/image_file_import.h"

#include <cstdio>
#include <new>

#include "core/app_state.h"
#include "image/image_import.h"
#include "image/store_fit.h"
#include "image/store_image_file.h"
#include "platform/backend.h"
#include "platform/program_end.h"
#include "screen/message_lines.h"

bool ImportImageFile(const std::string& fileName) {
  ShowStatus("** CAKAJTE **");
  platform::Present();  // the reading takes a while: the wait text must show before it
  std::optional<Outcome<StoreImport>> read;
  try {
    read = ReadStoreImage(fileName, GreyMapping{}, StorePlacement{});
  } catch (const std::bad_alloc&) {
    // The old program's heap overflow: the image does not fit in the memory there is.
    RuntimeError(kErrorOutOfMemory, fileName + ": not enough memory to import the image");
  }
  ShowStatus("");
  if (!*read) {
    std::fprintf(stderr, "korvalumetrika: %s\n", read->reason().c_str());
    ShowMessage("!! Zly format obrazu !!", kFileMessageMs);
    return false;
  }
  SaveStoreImage((*read)->store.grey, App().imageName + ".VLS");
  return true;
}
