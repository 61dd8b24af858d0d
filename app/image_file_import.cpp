#include "app/image_file_import.h"

#include <cstdio>

#include "core/app_state.h"
#include "image/image_import.h"
#include "image/store_fit.h"
#include "image/store_image_file.h"
#include "platform/backend.h"
#include "screen/message_lines.h"

bool ImportImageFile(const std::string& fileName) {
  ShowStatus("** CAKAJTE **");
  platform::Present();  // the reading takes a while: the wait text must show before it
  const StoreImportOutcome read = ReadStoreImage(fileName, GreyMapping{}, StorePlacement{});
  ShowStatus("");
  if (!read.image) {
    std::fprintf(stderr, "korvalumetrika: %s\n", read.error.c_str());
    ShowMessage("!! Zly format obrazu !!", 1000);
    return false;
  }
  SaveStoreImage(read.image->store.grey, App().imageName + ".VLS");
  return true;
}
