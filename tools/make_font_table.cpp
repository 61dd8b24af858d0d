// Turns an 8 x 8 PSF console font (gzip-compressed, as Debian ships them) into the C++ table of
// the screen font: one 8-byte glyph for each printable ASCII character, found through the
// font's Unicode table. Fails when the font is not 8 x 8 or lacks a printable ASCII glyph.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// The range includes both ends, from the space to the tilde: 95 glyphs.
constexpr int kFirst = 32;
constexpr int kLast = 126;

// Gives back an empty vector when the file cannot be opened, which main then reports as not being
// a PSF font. zlib passes a file that is not compressed through unchanged.
std::vector<std::uint8_t> ReadGzip(const char* path) {
  std::vector<std::uint8_t> data;
  gzFile file = gzopen(path, "rb");
  if (file == nullptr) return data;
  std::array<std::uint8_t, 65536> chunk{};
  int got = 0;
  while ((got = gzread(file, chunk.data(), chunk.size())) > 0) data.insert(data.end(), chunk.begin(), chunk.begin() + got);
  gzclose(file);
  return data;
}

// Where the glyphs lie in the decompressed data; the bitmaps themselves are not copied. Glyph g
// starts at glyphOffset + g * glyphBytes.
struct Font {
  std::size_t glyphOffset = 0;
  std::size_t glyphCount = 0;
  std::size_t glyphBytes = 0;
  std::map<std::uint32_t, std::size_t> glyphOfCodePoint;
};

// The caller must make sure that four bytes exist from `at`. The top byte is widened first because
// shifting it by 24 as an int could reach the sign bit.
std::uint32_t Le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (std::uint32_t{d[at + 3]} << 24);
}

// Needs the four header bytes, which main checks before the call. On failure the comma expression
// stores the message and returns false.
bool ParsePsf1(const std::vector<std::uint8_t>& d, Font* font, std::string* error) {
  const std::uint8_t mode = d[2];
  font->glyphBytes = d[3];
  font->glyphCount = (mode & 0x01) ? 512 : 256;
  font->glyphOffset = 4;
  if (font->glyphBytes != 8) return *error = "the font is not 8 pixels high", false;
  // The Unicode table follows the bitmaps: with 256 glyphs it starts at 4 + 256 * 8 = 2052.
  std::size_t at = font->glyphOffset + font->glyphCount * font->glyphBytes;
  if (d.size() < at) return *error = "the font is truncated", false;
  // Without a table, the glyph's number serves as its code point.
  if (!(mode & 0x02)) {
    for (std::size_t g = 0; g < font->glyphCount; ++g) font->glyphOfCodePoint.emplace(g, g);
    return true;
  }
  // Each glyph has a list of 16-bit code points ended by 0xFFFF. After 0xFFFE come sequences of
  // combined characters, whose parts must not be entered as characters of their own. When two
  // glyphs claim one code point, emplace keeps the first.
  for (std::size_t g = 0; g < font->glyphCount && at + 1 < d.size(); ++g) {
    bool inSequence = false;
    while (at + 1 < d.size()) {
      const std::uint32_t u = d[at] | (d[at + 1] << 8);
      at += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) inSequence = true;
      else if (!inSequence) font->glyphOfCodePoint.emplace(u, g);
    }
  }
  return true;
}

bool ParsePsf2(const std::vector<std::uint8_t>& d, Font* font, std::string* error) {
  if (d.size() < 32) return *error = "the font is truncated", false;
  const std::uint32_t headerSize = Le32(d, 8);
  const std::uint32_t flags = Le32(d, 12);
  font->glyphCount = Le32(d, 16);
  font->glyphBytes = Le32(d, 20);
  if (Le32(d, 24) != 8 || Le32(d, 28) != 8 || font->glyphBytes != 8)
    return *error = "the font is not 8 x 8", false;
  // The header states its own size, so the bitmaps are found through it and not at a fixed offset.
  font->glyphOffset = headerSize;
  std::size_t at = font->glyphOffset + font->glyphCount * font->glyphBytes;
  if (d.size() < at) return *error = "the font is truncated", false;
  if (!(flags & 1)) {
    for (std::size_t g = 0; g < font->glyphCount; ++g) font->glyphOfCodePoint.emplace(g, g);
    return true;
  }
  // The same lists as in the older format, but in UTF-8. The bytes 0xFF and 0xFE never occur in
  // UTF-8, so they can mark the end of a list and the start of a sequence.
  for (std::size_t g = 0; g < font->glyphCount && at < d.size(); ++g) {
    bool inSequence = false;
    while (at < d.size()) {
      const std::uint8_t b = d[at];
      if (b == 0xFF) { ++at; break; }
      if (b == 0xFE) { inSequence = true; ++at; continue; }
      // Only single-byte (ASCII) code points matter here; longer UTF-8 sequences are skipped.
      std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      if (length == 1 && !inSequence) font->glyphOfCodePoint.emplace(b, g);
      at += length;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_font_table FONT.psf.gz OUTPUT.inc\n");
    return 2;
  }
  const std::vector<std::uint8_t> data = ReadGzip(argv[1]);
  Font font;
  std::string error;
  bool ok = false;
  if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) ok = ParsePsf1(data, &font, &error);
  else if (data.size() >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A && data[3] == 0x86)
    ok = ParsePsf2(data, &font, &error);
  else error = "not a PSF font (is console-setup-linux installed?)";
  std::string table = "// Generated from " + std::string(argv[1]) + " by make_font_table.\n";
  // A failed parse skips the loop. Entries are in character order, so character c stands at index
  // c - 32.
  for (int c = kFirst; ok && c <= kLast; ++c) {
    auto found = font.glyphOfCodePoint.find(c);
    if (found == font.glyphOfCodePoint.end()) {
      error = "the font has no glyph for character " + std::to_string(c);
      ok = false;
      break;
    }
    table += "{";
    for (std::size_t row = 0; row < 8; ++row) {
      // In a PSF1 font, row 0 of glyph 65 is byte 4 + 65 * 8 = 524.
      table += std::to_string(data[font.glyphOffset + found->second * font.glyphBytes + row]);
      table += row < 7 ? "," : "},\n";
    }
  }
  if (!ok) {
    std::fprintf(stderr, "make_font_table: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // Opened after every check has passed, so a bad font leaves an existing output file as it was.
  std::ofstream out(argv[2], std::ios::binary);
  out << table;
  return out ? 0 : 1;
}
