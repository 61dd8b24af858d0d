#include "cli/import_command.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <utility>

#include "core/image_names.h"
#include "image/image_import.h"
#include "image/store_fit.h"
#include "image/store_image_file.h"
#include "platform/ending_signals.h"
#include "platform/program_end.h"

namespace {

constexpr const char* kImportUsage =
    "usage: korvalumetrika import SOURCE [--name NAME] [--levels LO,HI | --stretch P1,P2]\n"
    "                                    [--crop X,Y | --center X,Y]\n"
    "Reads SOURCE (FITS, JPEG 2000, TIFF, PNG, JPEG, PGM/PPM, WebP, PCX or VLS) and writes\n"
    "NAME.VLS in the current directory (NAME: the source's name without its extension, in\n"
    "capitals, at most 20 characters).\n"
    "  --levels LO,HI   LO becomes 0 and HI 255 (default: the finite minimum and maximum;\n"
    "                   8-bit grey is kept as it is)\n"
    "  --stretch P1,P2  LO and HI are the percentiles P1 and P2 of the finite pixels\n"
    "  --crop X,Y       the 512 x 510 window whose top-left pixel is column X, row Y (from 1,\n"
    "                   row 1 at the top); on a FITS source its bottom-left pixel, in FITS\n"
    "                   pixel coordinates (from 1, row 1 at the bottom, as ds9 shows them)\n"
    "  --center X,Y     the 512 x 510 window centred on column X, row Y (FITS: as for --crop)\n"
    "Without --crop or --center an image larger than 512 x 510 is scaled down to fit.\n";

struct ImportRequest {
  std::string source;
  std::string name;
  GreyMapping mapping;
  StorePlacement placement;
};

// "A,B" as two numbers of the type, or nothing.
template <typename Number>
std::optional<std::pair<Number, Number>> NumberPair(const std::string& text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  std::pair<Number, Number> pair;
  const auto parse = [](std::string_view part, Number* value) {
    if (part.empty() || std::isspace(static_cast<unsigned char>(part.front()))) return false;
    if constexpr (std::is_floating_point_v<Number>) {
      char* end = nullptr;
      const std::string copy(part);
      *value = std::strtod(copy.c_str(), &end);
      return end == copy.c_str() + copy.size();
    } else {
      const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), *value);
      return error == std::errc() && end == part.data() + part.size();
    }
  };
  const std::string_view all(text);
  if (!parse(all.substr(0, comma), &pair.first) || !parse(all.substr(comma + 1), &pair.second)) return std::nullopt;
  return pair;
}

// The request, or the reason the arguments make none.
std::optional<ImportRequest> ParseRequest(const std::vector<std::string>& arguments, std::string* problem) {
  ImportRequest request;
  bool mappingGiven = false, placementGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option.rfind("--", 0) != 0) {
      if (!request.source.empty()) return *problem = "more than one SOURCE: " + option, std::nullopt;
      request.source = option;
      continue;
    }
    if (option != "--name" && option != "--levels" && option != "--stretch" && option != "--crop" && option != "--center")
      return *problem = "unknown option " + option, std::nullopt;
    if (i + 1 == arguments.size()) return *problem = option + " needs a value", std::nullopt;
    const std::string& value = arguments[++i];
    if (option == "--name") {
      request.name = ImageNameOf(value);
      if (request.name.empty() || request.name.find_first_of("/*?") != std::string::npos)
        return *problem = "--name " + value + " is no image name", std::nullopt;
    } else if (option == "--levels" || option == "--stretch") {
      if (mappingGiven) return *problem = "give only one of --levels and --stretch", std::nullopt;
      mappingGiven = true;
      const auto pair = NumberPair<double>(value);
      if (!pair) return *problem = option + " wants two numbers, as 100,4000: " + value, std::nullopt;
      request.mapping = {option == "--levels" ? GreyMapping::Kind::Levels : GreyMapping::Kind::Stretch, pair->first, pair->second};
    } else {
      if (placementGiven) return *problem = "give only one of --crop and --center", std::nullopt;
      placementGiven = true;
      const auto pair = NumberPair<int>(value);
      if (!pair) return *problem = option + " wants a column and a row, as 100,200: " + value, std::nullopt;
      request.placement = {option == "--crop" ? StorePlacement::Kind::Crop : StorePlacement::Kind::Center, pair->first, pair->second};
    }
  }
  if (request.source.empty()) return *problem = "no SOURCE given", std::nullopt;
  if (request.name.empty()) {
    const std::string name = TypedImageNameOf(std::filesystem::path(request.source).filename().string());
    if (name.empty()) return *problem = "the source's name gives no image name; give one with --name", std::nullopt;
    request.name = name;
  }
  return request;
}

}  // namespace

int RunImportCommand(const std::vector<std::string>& arguments) {
  if (arguments.size() == 1 && arguments[0] == "--help") {
    std::cout << kImportUsage;
    return 0;
  }
  std::string problem;
  const std::optional<ImportRequest> request = ParseRequest(arguments, &problem);
  if (!request) {
    std::cerr << "korvalumetrika import: " << problem << "\n" << kImportUsage;
    return 2;
  }
  const ImportOutcome read = ReadGreyImage(request->source, request->mapping);
  if (!read.image) {
    std::cerr << "korvalumetrika import: " << read.error << "\n";
    return 1;
  }
  const StoreFitOutcome fitted = FitToStore(read.image->grey, request->placement);
  if (!fitted.image) {
    std::cerr << "korvalumetrika import: " << request->source << ": " << fitted.error << "\n";
    return 1;
  }
  const std::string vlsName = request->name + ".VLS";
  // SIGTERM, SIGINT and SIGHUP during the save end it through the save's own failure road, so
  // that its temporary file is removed; the exit code is then 128 + the signal's number.
  InstallEndingSignalHandlers();
  try {
    SaveStoreImage(fitted.image->grey, vlsName);
  } catch (const ProgramEnd& failedSave) {
    std::cerr << "korvalumetrika import: " << vlsName << " not written\n" << failedSave.consoleLines;
    return EndingSignalPending() ? failedSave.exitCode : 1;
  }
  std::cout << request->source << ": " << read.image->description << ", " << fitted.image->placement << " -> " << vlsName << "\n";
  return 0;
}
