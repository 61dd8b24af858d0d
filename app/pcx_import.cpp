#include "app/pcx_import.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/app_state.h"
#include "image/image_store.h"
#include "image/pcx_decode.h"
#include "image/vls_file.h"
#include "platform/byte_reader.h"
#include "platform/directory.h"
#include "screen/message_lines.h"

namespace {

constexpr int kHeaderBytes = 128;
using PcxHeader = std::array<std::uint8_t, kHeaderBytes>;

// The line buffer lives for the whole run, as the decoder's working store.
PcxLine line;

std::int16_t Int16At(const PcxHeader& header, int offset) {
  return static_cast<std::int16_t>(header[offset] | header[offset + 1] << 8);
}

// The number of pixels from `low` to `high`, formed in 16 bits as the file's own fields are;
// a result below 1 means none.
int Extent(std::int16_t low, std::int16_t high) { return std::max(0, int{static_cast<std::int16_t>(high - low + 1)}); }

struct PcxLayout {
  bool oneBytePerPixel;  // one plane of 8-bit pixels, the only kind the store can take
  int width, height, bytesPerLine;
};

PcxLayout LayoutOf(const PcxHeader& header) {
  return {
      .oneBytePerPixel = header[3] == 8 && header[65] == 1,
      .width = Extent(Int16At(header, 4), Int16At(header, 8)),
      .height = Extent(Int16At(header, 6), Int16At(header, 10)),
      .bytesPerLine = Int16At(header, 66),
  };
}

// Blinks the wait text: shown after rows 5, 15, 25, ..., cleared after rows 10, 20, 30, ....
// Nothing clears it after the last row.
void ShowProgress(int row) {
  if (row % 5 == 0) ShowStatus("** CAKAJTE **");
  if (row % 10 == 0) ShowStatus("");
}

}  // namespace

bool ImportPcx() {
  const std::string pcxName = App().imageName + ".PCX";
  ByteReader file(FindEntry(pcxName).value_or(pcxName));
  PcxHeader header;
  file.ReadBytes(header.data(), header.size());
  const PcxLayout layout = LayoutOf(header);
  if (!layout.oneBytePerPixel) {
    file.Close();
    ShowMessage("!! Zly format PCX !!", 1000);
    return false;
  }

  ClearImage();
  // Columns beyond the decoded bytes of a row stay 0 from the clearing.
  const int storedColumns = std::min({layout.width, kImageColumns, std::max(layout.bytesPerLine, 0)});
  for (int row = 1; row <= layout.height; ++row) {
    DecodePcxLine(file, layout.bytesPerLine, line);
    ShowProgress(row);
    if (row > kImageRows) continue;
    for (int column = 1; column <= storedColumns; ++column) WritePixel(column, row, line[column - 1]);
  }
  file.Close();
  SaveVls(App().imageName + ".VLS");
  return true;
}
