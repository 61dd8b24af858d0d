/*
 * Turns the selections of an image's windows into a picture file laid out like the source.
 * WriteSelectionMask settles the file name first, gets one byte a pixel from SelectionMaskOf, then
 * takes one of two paths by whether the source has a header. Without one the bytes go straight to
 * a grey PNG. With one they are put in the source's row order and written as FITS, behind the
 * header cards copied by CopiedCards and those made by MakingCards. MaskFileName makes the same
 * choice from the same test, so the name's ending and the format agree.
 */
#include "count/mask_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "core/program_version.h"
#include "count/selection_mask.h"
#include "image/fits/fits_byte_image.h"
#include "platform/png_writer.h"

namespace {

// The keys of a source's header that place its pixels on the sky and in time: the world
// coordinates with their projection and the observer, which sunpy and ds9 read.
constexpr std::array<std::string_view, 42> kCopiedKeys = {
    "WCSAXES", "CTYPE1",   "CTYPE2",   "CUNIT1",   "CUNIT2",   "CRPIX1",   "CRPIX2",   "CRVAL1",   "CRVAL2",
    "CDELT1",  "CDELT2",   "CROTA1",   "CROTA2",   "PC1_1",    "PC1_2",    "PC2_1",    "PC2_2",    "CD1_1",
    "CD1_2",   "CD2_1",    "CD2_2",    "LONPOLE",  "LATPOLE",  "PV2_1",    "DATE-OBS", "DATE_OBS", "T_OBS",
    "DATE-AVG", "DATE-BEG", "DATE-END", "MJD-OBS", "TIMESYS",  "RSUN_OBS", "RSUN_REF", "DSUN_OBS", "HGLN_OBS",
    "HGLT_OBS", "CRLN_OBS", "CRLT_OBS", "TELESCOP", "INSTRUME", "WAVELNTH"};

// Whole keywords are compared, so CRPIX1 is copied and CRPIX1A is not.
bool IsCopied(std::string_view keyword) {
  return std::find(kCopiedKeys.begin(), kCopiedKeys.end(), keyword) != kCopiedKeys.end();
}

// The unsigned char casts matter: tolower is undefined for a negative char, which a byte above 127
// in a path can be.
bool EndsWithNoCase(const std::string& text, std::string_view end) {
  // Keeps the iterator below from starting before the text when the path is shorter than the
  // ending.
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// The length may not exceed the text's, or the subtraction wraps round; callers test the ending
// first.
std::string WithoutEnd(const std::string& text, std::size_t length) { return text.substr(0, text.size() - length); }

// The cards are copied byte for byte, in the header's order, so values keep the exact digits and
// comments the source gave them.
std::vector<std::string> CopiedCards(const std::string& header) {
  std::vector<std::string> cards;
  // Header cards are 80 bytes with no separators. A tail shorter than a card is left: 200 bytes
  // give the cards at 0 and 80, and the last 40 are not read.
  for (std::size_t at = 0; at + 80 <= header.size(); at += 80) {
    const std::string_view card(header.data() + at, 80);
    if (IsCopied(FitsCardKeyword(card))) cards.emplace_back(card);
  }
  return cards;
}

std::string GreyMappingText(const GreyMapping& mapping) {
  // %.17g gives back the same double when read again and takes at most 24 characters, so the
  // longest text, "stretch " with two numbers and a comma, is 57 and fits.
  char text[64];
  switch (mapping.kind) {
    case GreyMapping::Kind::MinMax: return "smallest to largest value";
    case GreyMapping::Kind::Levels: std::snprintf(text, sizeof text, "levels %.17g,%.17g", mapping.low, mapping.high); break;
    case GreyMapping::Kind::Stretch: std::snprintf(text, sizeof text, "stretch %.17g,%.17g", mapping.low, mapping.high); break;
  }
  return text;
}

// The keys that say how the mask was made. The window keys are numbered from 1, as the bits'
// values 1, 2, 4, ... are.
std::vector<std::string> MakingCards(const CountSource& source, const std::vector<CountedImage>& windows,
                                     const CountRequest& request) {
  // The windows may not be empty: the first one stands for all in what was counted and in the
  // region.
  std::vector<std::string> cards;
  cards.push_back(FitsTextCard("KV_VERS", ProgramVersion(), "korvalumetrika's version"));
  cards.push_back(FitsTextCard("KV_SOURC", source.path, "the image the mask is of"));
  cards.push_back(FitsTextCard("KV_MEAS", windows.front().counted == CountedPixels::Boundary ? "boundary" : "area",
                               "counted: the selection or its outline"));
  const measure::Region& r = windows.front().region;
  cards.push_back(FitsWholeCard("KV_X1", r.x1, "region, first column"));
  cards.push_back(FitsWholeCard("KV_Y1", r.y1, "region, first row"));
  cards.push_back(FitsWholeCard("KV_X2", r.x2, "region, last column"));
  cards.push_back(FitsWholeCard("KV_Y2", r.y2, "region, last row"));
  cards.push_back(FitsWholeCard("KV_NWIN", static_cast<std::int64_t>(windows.size()), "windows, bit k = window k+1"));
  bool relative = false;
  for (std::size_t k = 0; k < windows.size(); ++k) {
    // A FITS keyword holds at most 8 characters, and KV_W1KND already has 8, so the window's
    // number must stay a single digit.
    const std::string n = std::to_string(k + 1);
    const CountWindow& window = windows[k].window;
    cards.push_back(FitsTextCard("KV_W" + n + "KND", WindowKindName(window), "window " + n + ": its kind"));
    // An open side gets no card, so a missing LO or HI key means that the window has no bound
    // there.
    if (const std::optional<double> low = WindowLow(window))
      cards.push_back(FitsRealCard("KV_W" + n + "LO", *low, "window " + n + ": lowest value"));
    if (const std::optional<double> high = WindowHigh(window))
      cards.push_back(FitsRealCard("KV_W" + n + "HI", *high, "window " + n + ": highest value"));
    if (const auto* r = std::get_if<measure::RelativeWindow>(&window)) {
      // The smallest mu is written once, from the first relative window, however many there are.
      if (!relative) cards.push_back(FitsRealCard("KV_MINMU", r->minimumMu, "smallest mu of relative windows"));
      relative = true;
    }
  }
  // The mapping is recorded only when some window is given in grey levels, since those bounds mean
  // nothing without the way values became levels.
  if (std::any_of(windows.begin(), windows.end(),
                  [](const CountedImage& w) { return std::holds_alternative<measure::BrightnessWindow>(w.window); }))
    cards.push_back(FitsTextCard("KV_GREY", GreyMappingText(request.mapping), "grey levels of the grey windows"));
  cards.push_back(FitsCommentaryCard("COMMENT", "bit k set: window k+1 selects; 255: no value; 0 outside the region"));
  return cards;
}

}  // namespace

// Only an ending that belongs to the other format is replaced: for a source without a header
// m.FITS becomes m.png, while m.dat stays as it is.
std::string MaskFileName(const std::string& path, const CountSource& source) {
  if (source.header.empty()) {
    for (const std::string_view end : {".fits", ".fit", ".fts"})
      if (EndsWithNoCase(path, end)) return WithoutEnd(path, end.size()) + ".png";
  } else if (EndsWithNoCase(path, ".png")) {
    return WithoutEnd(path, 4) + ".fits";
  }
  return path;
}

// The selections must still be held by the windows, since the mask is built from them here.
Outcome<std::string> WriteSelectionMask(const std::string& path, const CountSource& source,
                                        const std::vector<CountedImage>& windows, const CountRequest& request) {
  const std::string name = MaskFileName(path, source);
  std::vector<std::uint8_t> mask = SelectionMaskOf(source, windows);
  Outcome<void> written;
  if (source.header.empty()) {
    written = WritePicturePng(name, PngPicture{source.width, source.height, 1, mask.data()});
  } else {
    if (source.rowsFromBottom) {
      // FITS keeps its first row, the picture's last, first.
      const std::size_t width = static_cast<std::size_t>(source.width);
      // The copied coordinates count rows from the source's first, so the mask's rows must run the
      // same way or it would lie upside down on the sky. Rows are swapped in pairs in place: of 5
      // rows, 0 and 4 then 1 and 3 change places, and row 2 stays.
      for (std::size_t top = 0, bottom = source.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(mask.begin() + top * width, mask.begin() + (top + 1) * width, mask.begin() + bottom * width);
    }
    std::vector<std::string> cards = CopiedCards(source.header);
    for (std::string& card : MakingCards(source, windows, request)) cards.push_back(std::move(card));
    written = WritePictureFile(name, ByteImageFits(source.width, source.height, cards, mask));
  }
  // The name goes into the reason because it may differ from the path asked for.
  if (!written) return Failure{name + ": " + written.reason()};
  return name;
}
