#include "app/select_image.h"

#include "core/app_state.h"
#include "core/image_names.h"
#include "core/result_file.h"
#include "app/image_file_import.h"
#include "app/pcx_import.h"
#include "image/image_import.h"
#include "image/vls_file.h"
#include "platform/directory.h"
#include "screen/fields.h"
#include "screen/graphics.h"
#include "screen/image_view.h"
#include "screen/layout.h"
#include "screen/message_lines.h"
#include "screen/prompts.h"

void SelectImage() {
  AppState& app = App();
  gfx::SetColor(9);
  app.imageName = ImageNameOf(PromptText(kPromptAt.x, kPromptAt.y, "Nazov obrazu : "));
  // A file named only by its extension is no image of the empty name.
  const bool named = !app.imageName.empty();
  if (!named || !FindEntry(app.imageName + ".VLS")) {
    if (named && FindEntry(app.imageName + ".PCX")) {
      if (!ImportPcx()) return;  // a PCX file of a kind the import refuses; it has said why
    } else if (const std::optional<std::string> imageFile = named ? FindImportFile(".", app.imageName) : std::nullopt) {
      if (!ImportImageFile(*imageFile)) return;  // it has said why
    } else {
      return ShowMessage("!! Neznamy subor !!", kFileMessageMs);
    }
  }
  LoadVls(app.imageName + ".VLS");
  DrawImage();
  ShowImageName();
  ShowFilter();
  ShowRegion();
  ShowRasters();
  if (app.resultFileOpen) CloseResultFile();
  app.resultFileName = ResultFileNameOf(app.imageName);
  OpenResultFile(app.resultFileName);
  app.resultFileOpen = true;
}
