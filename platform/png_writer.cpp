#include "platform/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// libpng reports its errors by a long jump back here; nothing with a destructor lives in this
// frame.
bool WriteRows(png_structp png, png_infop info, std::FILE* file, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, video::kWidth, video::kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

}  // namespace

bool WritePagePng(const std::string& path, const video::Page& page, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const auto colours = video::ShownColours();
  std::vector<png_byte> rows(static_cast<std::size_t>(video::kWidth) * video::kHeight * 3);
  std::vector<png_bytep> rowPointers(video::kHeight);
  for (int y = 0; y < video::kHeight; ++y) {
    rowPointers[y] = rows.data() + static_cast<std::size_t>(y) * video::kWidth * 3;
    for (int x = 0; x < video::kWidth; ++x) {
      const std::uint32_t rgb = colours[page[y * video::kWidth + x] & 0x0F];
      rowPointers[y][x * 3 + 0] = static_cast<png_byte>(rgb >> 16);
      rowPointers[y][x * 3 + 1] = static_cast<png_byte>(rgb >> 8);
      rowPointers[y][x * 3 + 2] = static_cast<png_byte>(rgb);
    }
  }
  bool ok = false;
  if (info != nullptr) ok = WriteRows(png, info, file, rowPointers.data());
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) ok = false;
  if (!ok) *error = "the PNG could not be written";
  return ok;
}
