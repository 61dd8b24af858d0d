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

// The line buffer lives for the whole run, as the decoder's working store.
PcxLine line;

// The file's bytes after the header, counted as the rows take them, so that the end of the image
// data is known.
class CountingReader {
 public:
  explicit CountingReader(ByteReader& file) : file_(file) {}
  std::uint8_t ReadByte() {
    ++taken_;
    return file_.ReadByte();
  }
  std::size_t DataEnd() const { return kPcxHeaderBytes + taken_; }

 private:
  ByteReader& file_;
  std::size_t taken_ = 0;
};

// Blinks the wait text: shown after rows 5, 15, 25, ..., cleared after rows 10, 20, 30, ....
// Nothing clears it after the last row.
void ShowProgress(int row) {
  if (row % 5 == 0) ShowStatus("** CAKAJTE **");
  if (row % 10 == 0) ShowStatus("");
}

}  // namespace

bool ImportPcx() {
  const std::string pcxName = App().imageName + ".PCX";
  const std::string storedName = FindEntry(pcxName).value_or(pcxName);
  ByteReader file(storedName);
  std::array<std::uint8_t, kPcxHeaderBytes> header;
  file.ReadBytes(header.data(), header.size());
  const PcxLayout layout = PcxLayoutOf(header);
  if (!layout.oneBytePerPixel || !layout.knownEncoding) {
    file.Close();
    ShowMessage("!! Zly format PCX !!", kFileMessageMs);
    return false;
  }
  ClearImage();
  // Columns beyond the decoded bytes of a row stay 0 from the clearing.
  const int storedColumns = std::min({layout.width, kImageColumns, std::max(layout.bytesPerLine, 0)});
  const int storedRows = std::min(layout.height, kImageRows);
  CountingReader rows(file);
  for (int row = 1; row <= layout.height; ++row) {
    ReadPcxRow(rows, layout, line);
    ShowProgress(row);
    if (row > kImageRows) continue;
    for (int column = 1; column <= storedColumns; ++column) WritePixel(column, row, line[column - 1]);
  }
  // Whether a palette follows is known only where the image data end: the indices stored so far
  // then take their brightness.
  const PcxBrightness brightness = ReadPcxBrightness(storedName, rows.DataEnd());
  for (int row = 1; row <= storedRows; ++row)
    for (int column = 1; column <= storedColumns; ++column) WritePixel(column, row, brightness[ReadPixel(column, row)]);
  file.Close();
  SaveVls(App().imageName + ".VLS");
  return true;
}
