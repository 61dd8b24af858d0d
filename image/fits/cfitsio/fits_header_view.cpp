/*
 * Reads FITS headers from a descriptor, looks for cards that CFITSIO would misread, and lets
 * CFITSIO interpret a header on its own, without its data. ReadRawHeader collects the blocks up to
 * the END card, CardCfitsioMisreads checks that text, and FitsHeaderView::Open gives CFITSIO a
 * copy of it as a file in memory. Open does not run the check itself, so a caller that needs it
 * makes it beforehand. CFITSIO goes on reading the view's own bytes, which therefore have to stay
 * in place until the file is closed.
 */
#include "image/fits/cfitsio/fits_header_view.h"
#include "image/fits/cfitsio/fits_sample_layout.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <cerrno>
#include <unistd.h>

namespace {

constexpr int kCardsPerBlock = 36;
// What the ZIMAGE cards are renamed to in a view, a name no header of ours would hold.
constexpr std::string_view kRenamedZimage = "ZIMAGE_-";

// The name keeps its padding, so comparisons need all eight characters, and the card must have
// that many bytes.
std::string_view CardName(const char* card) { return {card, 8}; }

bool NamedZimage(const char* card) {
  static constexpr std::string_view kZimage = "ZIMAGE  ";
  // The two blanks belong to the comparison, so a longer name such as ZIMAGEX does not match,
  // while lower case does. The cast is needed because toupper is undefined for negative
  // characters.
  for (std::size_t i = 0; i < kZimage.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(card[i])) != kZimage[i]) return false;
  return true;
}

// The minimal primary header that lets CFITSIO read an extension's header as the second HDU.
std::string EmptyPrimaryHeader() {
  std::string header;
  for (const char* card : {"SIMPLE  =                    T", "BITPIX  =                    8",
                           "NAXIS   =                    0", "EXTEND  =                    T", "END"}) {
    std::string line = card;
    line.resize(kFitsCardBytes, ' ');
    header += line;
  }
  // Five cards take 400 bytes; blanks fill the rest of the block, so that the extension begins at
  // the block boundary where CFITSIO looks for the next HDU. NAXIS = 0 means that no data lies
  // between.
  header.resize(kFitsBlockBytes, ' ');
  return header;
}

}  // namespace

// Gives fewer bytes than asked for only at the end of the file, and -1 on an error even when some
// bytes were already read. The descriptor's own position does not move.
std::int64_t ReadBytesAt(int fd, void* data, std::int64_t size, std::int64_t offset) {
  std::int64_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, static_cast<char*>(data) + done, static_cast<std::size_t>(size - done), offset + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += got;
  }
  return done;
}

RawHeader ReadRawHeader(int fd, std::int64_t offset, std::string* header) {
  header->clear();
  char block[kFitsBlockBytes];
  for (std::int64_t blocks = 0; blocks < kLargestFitsHeaderBlocks; ++blocks) {
    const std::int64_t got = ReadBytesAt(fd, block, kFitsBlockBytes, offset + blocks * kFitsBlockBytes);
    // A read error counts like the end of the file: Absent at the first block, Unended after it.
    if (got <= 0) return blocks == 0 ? RawHeader::Absent : RawHeader::Unended;
    header->append(block, static_cast<std::size_t>(got));
    // A cut-off block is Unended even if an END card stands in it.
    if (got < kFitsBlockBytes) return RawHeader::Unended;
    if (BlockEndsHeader(block)) return RawHeader::Complete;
  }
  return RawHeader::Unended;
}

bool StartsHeader(const std::string& header, bool primary) {
  // A header shorter than the word compares unequal, so empty text starts no header.
  return header.compare(0, primary ? 6 : 8, primary ? "SIMPLE" : "XTENSION") == 0;
}

bool BlockEndsHeader(const char* block) {
  // Looks at all 36 cards, so the caller must pass a full block.
  for (int card = 0; card < kCardsPerBlock; ++card)
    if (CardName(block + card * kFitsCardBytes) == "END     ") return true;
  return false;
}

bool BlockNamesZimage(const char* block) {
  for (int card = 0; card < kCardsPerBlock; ++card)
    if (NamedZimage(block + card * kFitsCardBytes)) return true;
  return false;
}

namespace {

// True when the text, blanks around it aside, is an integer or a real number as FITS writes
// them: a sign, digits with at most one point, and an exponent of E or D.
bool IsFitsNumber(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at - from;
  };
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t mantissa = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    mantissa += digits();
  }
  // Digits on both sides of the point count together: "5." and ".5" pass, while "." and a lone
  // sign do not.
  if (mantissa == 0) return false;
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  // Anything left over refuses the text: "-1.5D3" is used up to its end, "12 34" stops at the
  // inner blank.
  return at == text.size();
}

// True when the text, blanks around it aside, is a whole number (a sign and digits) that a
// 64-bit integer cannot hold: CFITSIO reading it as an integer overruns the buffer of its own
// message about the range.
bool IsWholeNumberBeyond64Bits(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  const std::size_t digitsFrom = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (text.size() == digitsFrom || text.find_first_not_of("0123456789", digitsFrom) != std::string_view::npos) return false;
  const std::string whole(text);
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
  // taken for this number's. 9223372036854775807 still fits; 9223372036854775808 does not.
  errno = 0;
  std::strtoll(whole.c_str(), nullptr, 10);
  return errno == ERANGE;
}

}  // namespace

// Gives the reason for the first such card before END, or empty text when it finds none.
std::string CardCfitsioMisreads(const std::string& header) {
  // Keywords read as numbers, and the indexed ones by the letters before their number.
  static constexpr std::string_view kNumbers[] = {"BITPIX", "NAXIS", "PCOUNT", "GCOUNT", "TFIELDS", "THEAP", "BSCALE",
                                                  "BZERO", "BLANK", "ZBITPIX", "ZNAXIS", "ZBLANK", "ZDITHER0", "ZSCALE",
                                                  "ZZERO", "ZPCOUNT", "ZGCOUNT", "EXTVER", "EXTLEVEL"};
  static constexpr std::string_view kIndexedNumbers[] = {"NAXIS", "TBCOL", "TSCAL", "TZERO", "TNULL", "ZNAXIS", "ZTILE", "ZVAL"};
  // Of those, the ones read as reals; the others are read as integers.
  static constexpr std::string_view kReals[] = {"BSCALE", "BZERO", "ZSCALE", "ZZERO", "TSCAL", "TZERO"};
  for (std::size_t card = 0; card + kFitsCardBytes <= header.size(); card += kFitsCardBytes) {
    const std::string_view text(header.data() + card, kFitsCardBytes);
    if (text.substr(0, 8) == "END     ") break;
    // CFITSIO takes a value after '=' in column 9, whatever follows it.
    if (text[8] != '=') continue;
    const std::size_t start = text.find_first_not_of(' ', 9);
    const char first = start == std::string_view::npos ? ' ' : text[start];
    std::string_view name = text.substr(0, 8);
    name = name.substr(0, name.find_last_not_of(' ') + 1);
    // TTYPE12 gives the letters TTYPE and counts as indexed; plain NAXIS has no digits to strip
    // and does not.
    const std::string_view letters = name.substr(0, name.find_last_not_of("0123456789") + 1);
    const bool indexed = !letters.empty() && letters.size() < name.size();
    if (indexed && letters == "TTYPE" && first != '\'' && first != ' ') return std::string(name) + " holds no string";
    // CFITSIO overruns its own buffers opening a header of many axes.
    if (name == "NAXIS" && start != std::string_view::npos) {
      const std::string_view value = text.substr(start, text.find('/', start) == std::string_view::npos ? std::string_view::npos : text.find('/', start) - start);
      // Compared as a real, so that 1E3 counts as 1000 axes and a number of fifty digits is still
      // too large rather than wrapped.
      if (IsFitsNumber(value) && std::strtod(std::string(value).c_str(), nullptr) > kMostFitsAxes)
        return "NAXIS holds more axes than CFITSIO reads here (" + std::to_string(kMostFitsAxes) + ")";
    }
    const std::string_view* begin = indexed ? std::begin(kIndexedNumbers) : std::begin(kNumbers);
    const std::string_view* end = indexed ? std::end(kIndexedNumbers) : std::end(kNumbers);
    // A value left wholly blank passes, but one with only a comment is refused: the text before
    // its '/' is empty and so no number.
    if (start != std::string_view::npos && std::find(begin, end, indexed ? letters : name) != end) {
      const std::string_view value =
          text.substr(start, text.find('/', start) == std::string_view::npos ? std::string_view::npos : text.find('/', start) - start);
      if (!IsFitsNumber(value)) return std::string(name) + " holds no number where CFITSIO reads one";
      const bool real = std::find(std::begin(kReals), std::end(kReals), indexed ? letters : name) != std::end(kReals);
      // Reals are exempt because large whole numbers are ordinary there: unsigned 64-bit samples
      // customarily have a BZERO of 9223372036854775808.
      if (!real && IsWholeNumberBeyond64Bits(value)) return std::string(name) + " holds a whole number beyond 64 bits";
    }
  }
  return {};
}

Outcome<std::unique_ptr<FitsHeaderView>> FitsHeaderView::Open(const std::string& header, bool primary) {
  std::unique_ptr<FitsHeaderView> view(new FitsHeaderView);
  view->bytes_ = (primary ? std::string() : EmptyPrimaryHeader()) + header;
  bool namesZimage = false;
  // Starts behind the primary header put in front of an extension, so only the caller's cards are
  // renamed.
  for (std::size_t card = view->bytes_.size() - header.size(); card + kFitsCardBytes <= view->bytes_.size();
       card += kFitsCardBytes) {
    if (!NamedZimage(view->bytes_.data() + card)) continue;
    // Under the new name CFITSIO sees a plain binary table instead of a compressed image. Eight
    // characters replace eight, so each card stays at its offset and keeps its value.
    view->bytes_.replace(card, kRenamedZimage.size(), kRenamedZimage);
    namesZimage = true;
  }
  // Taken after the last change to bytes_, which could move them. CFITSIO keeps the addresses of
  // memory_ and memorySize_ themselves, so the view must not move while the file is open; it lives
  // on the heap for that.
  view->memory_ = view->bytes_.data();
  view->memorySize_ = view->bytes_.size();
  int status = 0;
  int kind = 0;
  // If only the move to the second HDU fails, the file is already open, and the view's destructor
  // closes it.
  if (fits_open_memfile(&view->file_, "header", READONLY, &view->memory_, &view->memorySize_, 0, nullptr, &status) != 0 ||
      (!primary && fits_movabs_hdu(view->file_, 2, &kind, &status) != 0)) {
    return Failure{"a header CFITSIO cannot read: " + CfitsioStatusText(status)};
  }
  // CFITSIO calls do nothing once status is set, so the one check below covers both calls.
  fits_get_hdu_type(view->file_, &view->kind_, &status);
  LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
  fits_get_hduaddrll(view->file_, &headStart, &dataStart, &dataEnd, &status);
  if (status != 0) {
    return Failure{"a header CFITSIO cannot read: " + CfitsioStatusText(status)};
  }
  view->headerBytes_ = dataStart - headStart;
  // The size the header announces, rounded up to whole blocks, though no data is in memory: 10000
  // bytes of samples give 11520.
  view->dataBytes_ = dataEnd - dataStart;
  // CFITSIO takes the image as compressed when the first ZIMAGE card reads true.
  int zimage = 0;
  // A status of its own, so that an unreadable ZIMAGE value leaves the view usable and
  // tileCompressed_ as it was.
  int keyStatus = 0;
  if (namesZimage && view->kind_ == BINARY_TBL &&
      fits_read_key(view->file_, TLOGICAL, std::string(kRenamedZimage).c_str(), &zimage, nullptr, &keyStatus) == 0)
    view->tileCompressed_ = zimage != 0;
  // A failed read above leaves a message on CFITSIO's stack, which would otherwise turn up in a
  // later, unrelated reason.
  fits_clear_errmsg();
  return view;
}

FitsHeaderView::~FitsHeaderView() {
  int status = 0;
  // This body runs before the members are destroyed, so bytes_ still exists while CFITSIO closes
  // the file.
  if (file_ != nullptr) fits_close_file(file_, &status);
}

std::string CfitsioStatusText(int status) {
  char text[FLEN_STATUS] = {};
  fits_get_errstatus(status, text);
  std::string reason = text;
  char message[FLEN_ERRMSG] = {};
  // The stack's oldest message is added in brackets only when it says something else than the
  // status text. The rest is then cleared, so that the next failure does not report it.
  if (fits_read_errmsg(message) != 0 && std::string(message) != reason) reason += " (" + std::string(message) + ")";
  fits_clear_errmsg();
  return reason;
}
