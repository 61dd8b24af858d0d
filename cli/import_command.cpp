/*
 * Converts image files to NAME.VLS in the current directory. The arguments become one
 * ImportRequest, and the file and name of every source are settled before the first is read, so an
 * unusable or repeated name ends the run with nothing written. ImportSource then handles the
 * sources in the order given and returns an exit code and texts, which RunImportCommand prints.
 * The lists of sources, files and names run in parallel: index k means the same source in each. A
 * source that fails does not stop those after it, but a pending signal does.
 */
#include "cli/import_command.h"

#include <array>
#include <filesystem>
#include <iostream>
#include <map>
#include <new>
#include <optional>

#include "cli/argument_parser.h"
#include "cli/progress_bar.h"
#include "count/value_text.h"
#include "core/image_names.h"
#include "image/image_import.h"
#include "image/store_fit.h"
#include "image/store_image_file.h"
#include "platform/directory.h"
#include "platform/ending_signals.h"
#include "platform/program_end.h"

namespace {

constexpr const char* kImportHelp =
    "usage: korvalumetrika import SOURCE... [--name NAME] [--force] [--levels LO,HI | --stretch P1,P2]\n"
    "                                       [--crop X,Y | --center X,Y] [--hdu N|EXTNAME] [--verbose]\n"
    "Reads each SOURCE (FITS, JPEG 2000, TIFF, PNG, JPEG, PGM/PPM, WebP, PCX or VLS) and writes\n"
    "NAME.VLS in the current directory. NAME is the source's file name without its image\n"
    "extension, in capitals, when that is a name the window's prompt takes (printable ASCII\n"
    "without . / * ?) of at most 16 characters, so that NAME.DAT fits the window's file names;\n"
    "otherwise 16 characters at most that end in 6 letters and digits of a hash of the name:\n"
    "where the name holds a date and time, its first letters, _ and the time (hmi.Ic_45s.\n"
    "2014.01.01_00_01_30_TAI.continuum.fits gives HMI_0001306GFZHL), else its first 9\n"
    "characters and _. Every frame of a series gets a name of its own, the same on every\n"
    "machine. A .VLS or .PCX source keeps its own name. A SOURCE without a dot is an image's\n"
    "name, found as N finds it.\n"
    "  --name NAME      the name to write (one SOURCE only)\n"
    "  --force          replace an existing NAME.VLS (otherwise it is kept and the source refused)\n"
    "  --levels LO,HI   LO becomes 0 and HI 255 (default: the finite minimum and maximum;\n"
    "                   8-bit grey is kept as it is)\n"
    "  --stretch P1,P2  LO and HI are the percentiles P1 <= P2 (0..100) of the finite pixels\n"
    "  --crop X,Y       the 512 x 510 window whose top-left pixel is column X, row Y (from 1,\n"
    "                   row 1 at the top); on a FITS source its bottom-left pixel, in FITS\n"
    "                   pixel coordinates (from 1, row 1 at the bottom, as ds9 shows them)\n"
    "  --center X,Y     the 512 x 510 window centred on column X, row Y (FITS: as for --crop)\n"
    "  --hdu N|EXTNAME  the HDU of a FITS source: its number from 0 (the primary HDU, as astropy\n"
    "                   numbers them) or its EXTNAME (default: the first that holds an image)\n"
    "  --verbose        notes of what was left unread (other images of the file, a cube's other\n"
    "                   planes, header cards dropped), which a terminal shows without it\n"
    "Without --crop or --center an image larger than 512 x 510 is scaled down to fit.\n"
    "Exit codes: 0 done, 1 a source failed (the others were still imported), 2 bad usage.\n";

// Filled by the option readers in ReadRequest and only read afterwards. One set of options applies
// to all the sources.
struct ImportRequest {
  std::vector<std::string> sources;
  std::string name;  // given with --name, else each source's own
  bool force = false;
  GreyMapping mapping;
  StorePlacement placement;
  FitsHduChoice hdu;
  bool verbose = false;
};

// Only a to z are changed, by hand and so without regard to the locale; other characters are left
// for IsValidImageName to judge. "sun_1" becomes "SUN_1". `name` is written only once the result
// is valid.
Outcome<void> ReadName(const std::string& value, std::string* name) {
  std::string capitals = value;
  for (char& c : capitals)
    if ('a' <= c && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (!IsValidImageName(capitals))
    return Failure{"not an image name: 1 to 20 characters of printable ASCII without . / * ?"};
  *name = capitals;
  return {};
}

Outcome<void> ReadPlacement(const std::string& value, StorePlacement::Kind kind, StorePlacement* placement) {
  // Relies on a new request starting as Fit: any other kind means that one of the two options was
  // already read. A second --crop is refused in the same way as --crop with --center.
  if (placement->kind != StorePlacement::Kind::Fit) return Failure{"give only one of --crop and --center"};
  std::vector<std::int64_t> at;
  // The upper limit INT32_MAX is what lets the casts to int below keep the value. "100,200" gives
  // column 100 and row 200.
  if (const Outcome<void> read = ReadWholeNumbers(value, 2, 1, INT32_MAX, &at); !read) return read;
  *placement = {kind, static_cast<int>(at[0]), static_cast<int>(at[1])};
  return {};
}

// The request, or the reason the arguments make none; Help asks for the help text.
ParseOutcome ReadRequest(const std::vector<std::string>& arguments, ImportRequest* request, std::string* problem) {
  // Each rule holds the option, whether it takes a value, and its reader. The readers write
  // straight into the request, so it may be half filled when a later argument is refused and is
  // fit for use only when the outcome is Run.
  const std::array<OptionRule, 8> rules = {{
      {"--name", true, [&](const std::string& v) { return ReadName(v, &request->name); }},
      {"--force", false, [&](const std::string&) { request->force = true; return Outcome<void>(); }},
      {"--hdu", true, [&](const std::string& v) { return ReadHduChoice(v, &request->hdu); }},
      {"--verbose", false, [&](const std::string&) { request->verbose = true; return Outcome<void>(); }},
      {"--levels", true, [&](const std::string& v) { return ReadGreyMapping(v, GreyMapping::Kind::Levels, &request->mapping); }},
      {"--stretch", true, [&](const std::string& v) { return ReadGreyMapping(v, GreyMapping::Kind::Stretch, &request->mapping); }},
      {"--crop", true, [&](const std::string& v) { return ReadPlacement(v, StorePlacement::Kind::Crop, &request->placement); }},
      {"--center", true,
       [&](const std::string& v) { return ReadPlacement(v, StorePlacement::Kind::Center, &request->placement); }},
  }};
  ParsedArguments parsed = ParseArguments(arguments, rules);
  *problem = parsed.error;
  // Leaves before the checks on the sources: otherwise a plain --help would become "no SOURCE
  // given", and that text would replace the parser's own message.
  if (parsed.outcome != ParseOutcome::Run) return parsed.outcome;
  request->sources = std::move(parsed.positionals);
  // `problem` is empty here unless one of these two checks fills it, and the return value is
  // decided by that alone.
  if (request->sources.empty()) *problem = "no SOURCE given";
  else if (!request->name.empty() && request->sources.size() > 1) *problem = "--name names one image: give one SOURCE with it";
  return problem->empty() ? ParseOutcome::Run : ParseOutcome::BadUsage;
}

// The file a SOURCE stands for: a word (a name without a dot) as the N command takes it, NAME.VLS,
// NAME.PCX, then NAME with an image extension; a folder, and any other source, as it is given.
std::string SourceFileOf(const std::string& source) {
  const std::filesystem::path given(source);
  const std::string name = given.filename().string();
  std::error_code failure;
  // Sources taken as given: a path that ends in a separator and so has no file name, a name with a
  // dot, and a folder. With the error code, is_directory answers false on failure where the other
  // form would throw.
  if (name.empty() || name.find('.') != std::string::npos || std::filesystem::is_directory(given, failure)) return source;
  // "images/SUN" is looked for in images and "SUN" in the current folder. When nothing is found
  // the source itself is returned, and the missing file is dealt with when it is read.
  return FindImageFile(given.has_parent_path() ? given.parent_path().string() : ".", name).value_or(source);
}

// The name each source's file is written under, in the order given; the reason when a source
// gives no name or two give the same one, which would make the second replace the first.
std::optional<std::vector<std::string>> NamesOf(const ImportRequest& request, const std::vector<std::string>& files,
                                                std::string* problem) {
  std::vector<std::string> names;
  // Points at the strings in request.sources, which must stay unchanged while the map is in use.
  // They are kept to name the earlier source when a name comes up again.
  std::map<std::string, const std::string*> sourceOfName;
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::string& source = request.sources[k];
    // A name given with --name is used for every file, which is sound only because ReadRequest
    // refuses it with more than one source.
    const std::string name =
        request.name.empty() ? TypedImageNameOf(std::filesystem::path(files[k]).filename().string()) : request.name;
    if (name.empty()) return *problem = source + " gives no image name; give one with --name", std::nullopt;
    // emplace keeps the entry already there, so on a repeat `earlier` leads to the first source
    // with that name. a/sun.fits and b/sun.png both give SUN and are refused.
    const auto [earlier, first] = sourceOfName.emplace(name, &source);
    if (!first)
      return *problem = *earlier->second + " and " + source + " would both be written as " + name +
                        ".VLS; import them one at a time, each with its own --name",
             std::nullopt;
    names.push_back(name);
  }
  return names;
}

// The outcome of one source, returned and not printed, so that the caller decides on the stream
// from the exit code.
struct SourceImport {
  int exitCode = kExitDone;
  std::string said;  // the line for standard output, or the report for standard error
  std::vector<std::string> notes;  // "SOURCE: note", the reader's
};

// The refusals that need only a name come first, before the image is read, and nothing is written
// until reading has succeeded.
SourceImport ImportSource(const ImportRequest& request, const std::string& source, const std::string& file,
                          const std::string& name) {
  const std::string fileName = std::filesystem::path(file).filename().string();
  // Judged by the file's name alone, without opening it.
  if (IsResultFileName(fileName)) return {kExitFailed, source + ": " + ResultFileRefusal(fileName), {}};
  const std::string vlsName = name + ".VLS";
  // Looked up just before each import and not with the names, so a file that an earlier step of
  // the same run created is seen too. The message quotes the entry that was found.
  if (const std::optional<std::string> existing = FindEntry(vlsName); existing && !request.force)
    return {kExitFailed, source + ": " + *existing + " exists already and is kept; --force replaces it, --name NAME "
                                                     "imports under another name", {}};
  const Outcome<StoreImport> read = ReadStoreImage(file, request.mapping, request.placement, request.hdu);
  if (!read) return {kExitFailed, read.reason(), {}};
  // An ordinary failure to save gives exit code 1. With an ending signal pending, the save's own
  // exit code is passed on and its error lines are left out.
  if (const Outcome<void> saved = WriteStoreImage(read->store.grey, vlsName); !saved) {
    // The save's console lines end in a line break; the report adds its own.
    std::string lines = EndingSignalPending() ? std::string() : RuntimeErrorLines(saved.exitCode(), saved.reason());
    // Only one line break is removed; back() needs the test for an empty text, which is what a
    // pending signal leaves.
    if (!lines.empty() && lines.back() == '\n') lines.pop_back();
    return {EndingSignalPending() ? saved.exitCode() : kExitFailed, vlsName + " not written\n" + lines, {}};
  }
  std::vector<std::string> notes;
  // Notes are returned only for a source that was imported; the failures above return an empty
  // list.
  for (const std::string& note : read->notes) notes.push_back(source + ": " + note);
  return {kExitDone, source + ": " + read->description + ", " + read->store.placement + " -> " + vlsName, notes};
}

}  // namespace

int RunImportCommand(const std::vector<std::string>& arguments) {
  ImportRequest request;
  std::string problem;
  const ParseOutcome outcome = ReadRequest(arguments, &request, &problem);
  if (outcome == ParseOutcome::Help) {
    std::cout << kImportHelp;
    return kExitDone;
  }
  if (outcome == ParseOutcome::BadUsage) return ReportBadUsage("import", problem);
  std::vector<std::string> files;
  // Files are settled before names because a name is taken from the file found: the source SUN may
  // stand for an entry with an extension.
  for (const std::string& source : request.sources) files.push_back(SourceFileOf(source));
  const std::optional<std::vector<std::string>> names = NamesOf(request, files, &problem);
  if (!names) return ReportBadUsage("import", problem);
  // SIGTERM, SIGINT and SIGHUP during a save end it through the save's own failure road, so
  // that its temporary file is removed; the exit code is then 128 + the signal's number.
  InstallEndingSignalHandlers();
  int exitCode = kExitDone;
  for (std::size_t k = 0; k < names->size(); ++k) {
    const std::string& source = request.sources[k];
    SourceImport done;
    // Running out of memory counts as the failure of this one source. What it held is released as
    // the exception leaves ImportSource, so the next source may still succeed.
    try {
      done = ImportSource(request, source, files[k], (*names)[k]);
    } catch (const std::bad_alloc&) {
      done = {kExitFailed, source + ": not enough memory to import it", {}};
    }
    if (ShowsNotes(request.verbose))
      for (const std::string& note : done.notes) std::cerr << "korvalumetrika import: note: " << note << "\n";
    // Flushed after each source, so that progress through a long series is seen as it happens.
    if (done.exitCode == kExitDone) std::cout << done.said << "\n" << std::flush;
    else std::cerr << "korvalumetrika import: " << done.said << "\n" << std::flush;
    // A later success does not reset the code: 0, 1, 0 ends as 1. Among several failures the last
    // one decides.
    if (done.exitCode != kExitDone) exitCode = done.exitCode;
    // A signal stops the series: the sources after it are left alone.
    if (const int signalled = PendingSignalExitCode(); signalled != 0) return signalled;
  }
  return exitCode;
}
