#include "cli/count_options.h"

#include <algorithm>
#include <array>

#include "cli/argument_values.h"

const char* const kCountHelp =
    "usage: korvalumetrika count IMAGE... [options]\n"
    "Counts the boxes of a series of rasters that hold a pixel of the brightness window, and\n"
    "fits ln N against ln R: D = -slope, with its standard error, R^2 and s.\n"
    "\n"
    "IMAGE is a name as the window program's N takes it (NAME finds NAME.VLS, NAME.PCX, then\n"
    "NAME.fits and the other imported formats) or the path of an image file (in any letter\n"
    "case; a missing sun.fits is an error, not SUN.VLS). A .VLS is its 512 x 510 store; any\n"
    "other image is counted on all its pixels after the grey mapping.\n"
    "\n"
    "  --window LO,HI       brightness window, 0..255 (default 0,255)\n"
    "  --region X1,Y1,X2,Y2 corners of the region, 1-based and inclusive (default: the image);\n"
    "                       on a FITS image in FITS pixel coordinates, the first row at the\n"
    "                       bottom as ds9 shows it; on other images the first row at the top\n"
    "  --rasters LIST       a comma list (32,16,8) or A..B, the powers of two from A to B\n"
    "                       (2..64); used largest first; 1..32768 (default 8,4)\n"
    "  --grid cover         the covering grid (default): boxes from the region's corner,\n"
    "                       (X1 + kR, Y1 + jR), cut at the region's edges, so that every pixel\n"
    "                       of the region is counted and no other\n"
    "  --grid seed          the window program's grid: the counts, D and records of V, which\n"
    "                       may leave the region's last columns and rows out\n"
    "  --origins all        the covering grid at every origin 0 <= dx, dy < the largest\n"
    "                       raster, its boxes at (X1 - dx + kR, Y1 - dy + jR); per raster the\n"
    "                       minimum, mean, sd and maximum over origins, the fit at every\n"
    "                       origin and the fit of the minimum counts\n"
    "  --origins N          N origins spread evenly over that square, the same every run:\n"
    "                       origin k = 0, 1, ... is (floor(frac(k/g) R), floor(frac(k/g^2) R)),\n"
    "                       g = 1.32471795724... the plastic number, repeats skipped; the first\n"
    "                       is (0, 0); N of R^2 or more counts every origin\n"
    "  --origins seed       the same as --grid seed\n"
    "  --format text|csv|json  output (default text); csv has one row per image and raster\n"
    "  --no-header          no csv header line, so that outputs concatenate\n"
    "  --append             append the two records of each consecutive raster pair to the\n"
    "                       image's result file, as V does (with origins: the minimum counts);\n"
    "                       refused when two IMAGEs would append to one result file\n"
    "  --jobs N             images measured on N threads at once (default: all cores)\n"
    "  --plot FILE.png      the log-log picture of the fit (one IMAGE only)\n"
    "  --levels LO,HI       grey mapping of 16-bit and real images: LO to 0, HI to 255\n"
    "  --stretch P1,P2      grey mapping from the percentiles P1 and P2 of the pixels\n"
    "                       (default: from the smallest to the largest finite value)\n"
    "\n"
    "With origins, n and ln_n are the smallest cover over the origins and d, d_se, r2, s the\n"
    "fit of those minimum counts. Output comes in the order of the images; an image that fails\n"
    "is reported on standard error and the others go on. A request that would take more than\n"
    "1 GB of memory is refused before its image is counted.\n"
    "Exit codes: 0 done, 1 an image failed, 2 bad usage or a request refused.\n";

namespace {

bool IsPowerOfTwo(std::int64_t value) { return value > 0 && (value & (value - 1)) == 0; }

std::string ReadRasterRange(const std::string& text, std::vector<int>* rasters) {
  const std::size_t dots = text.find("..");
  std::int64_t from = 0, to = 0;
  if (const std::string problem = ReadWholeNumber(text.substr(0, dots), 1, kLargestCountRaster, &from); !problem.empty())
    return "A in A..B is " + problem;
  if (const std::string problem = ReadWholeNumber(text.substr(dots + 2), 1, kLargestCountRaster, &to); !problem.empty())
    return "B in A..B is " + problem;
  if (!IsPowerOfTwo(from) || !IsPowerOfTwo(to)) return "A and B in A..B must be powers of two";
  if (from > to) return "A in A..B must not be larger than B";
  rasters->clear();
  for (std::int64_t raster = to; raster >= from; raster /= 2) rasters->push_back(static_cast<int>(raster));
  return {};
}

std::string ReadRasterList(const std::string& text, std::vector<int>* rasters) {
  if (text.find("..") != std::string::npos) return ReadRasterRange(text, rasters);
  const std::size_t count = static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1;
  std::vector<std::int64_t> numbers;
  if (const std::string problem = ReadWholeNumbers(text, count, 1, kLargestCountRaster, &numbers); !problem.empty())
    return problem;
  std::sort(numbers.begin(), numbers.end(), std::greater<>());
  if (const auto twice = std::adjacent_find(numbers.begin(), numbers.end()); twice != numbers.end())
    return "the raster " + std::to_string(*twice) + " is given twice";
  rasters->assign(numbers.begin(), numbers.end());
  return {};
}

std::string ReadGrid(const std::string& text, measure::SeriesPlan* plan) {
  if (text == "cover") plan->grid = measure::Grid::Cover;
  else if (text == "seed") plan->grid = measure::Grid::Seed;
  else return "expected cover or seed";
  return {};
}

std::string ReadOrigins(const std::string& text, measure::SeriesPlan* plan) {
  using Kind = measure::OriginPlan::Kind;
  if (text == "seed") {
    plan->grid = measure::Grid::Seed;
    plan->origins = {Kind::Single, 0};
  } else if (text == "all") {
    plan->origins = {Kind::All, 0};
  } else {
    std::int64_t count = 0;
    if (!ReadWholeNumber(text, 1, INT64_MAX, &count).empty()) return "expected all, a number of origins above 0, or seed";
    plan->origins = {Kind::Spread, count};
  }
  return {};
}

std::string ReadWindow(const std::string& text, measure::BrightnessWindow* window) {
  std::vector<std::int64_t> levels;
  if (const std::string problem = ReadWholeNumbers(text, 2, 0, 255, &levels); !problem.empty()) return problem;
  if (levels[0] > levels[1]) return "LO must not be above HI";
  *window = {static_cast<int>(levels[0]), static_cast<int>(levels[1])};
  return {};
}

std::string ReadRegion(const std::string& text, std::optional<measure::Region>* region) {
  std::vector<std::int64_t> corners;
  if (const std::string problem = ReadWholeNumbers(text, 4, 1, INT32_MAX, &corners); !problem.empty()) return problem;
  if (corners[0] > corners[2] || corners[1] > corners[3]) return "X1 must not be above X2, nor Y1 above Y2";
  *region = measure::Region{static_cast<int>(corners[0]), static_cast<int>(corners[1]), static_cast<int>(corners[2]),
                            static_cast<int>(corners[3])};
  return {};
}

std::string ReadMapping(const std::string& text, GreyMapping::Kind kind, GreyMapping* mapping) {
  if (mapping->kind != GreyMapping::Kind::MinMax && mapping->kind != kind)
    return "--levels and --stretch exclude each other";
  std::vector<double> bounds;
  if (const std::string problem = ReadRealNumbers(text, 2, &bounds); !problem.empty()) return problem;
  if (kind == GreyMapping::Kind::Stretch && !(0 <= bounds[0] && bounds[0] <= 100 && 0 <= bounds[1] && bounds[1] <= 100))
    return "percentiles lie in 0..100";
  *mapping = {kind, bounds[0], bounds[1]};
  return {};
}

}  // namespace

CountCommandLine ReadCountCommandLine(const std::vector<std::string>& arguments, int defaultJobs) {
  CountCommandLine line;
  CountOptions& o = line.options;
  o.jobs = defaultJobs;
  const std::array<OptionRule, 12> rules = {{
      {"--window", true, [&](const std::string& v) { return ReadWindow(v, &o.window); }},
      {"--region", true, [&](const std::string& v) { return ReadRegion(v, &o.region); }},
      {"--rasters", true, [&](const std::string& v) { return ReadRasterList(v, &o.plan.rasters); }},
      {"--grid", true, [&](const std::string& v) { return ReadGrid(v, &o.plan); }},
      {"--origins", true, [&](const std::string& v) { return ReadOrigins(v, &o.plan); }},
      {"--format", true, [&](const std::string& v) { return ReadOutputFormat(v, &o.format); }},
      {"--no-header", false, [&](const std::string&) { o.header = false; return std::string(); }},
      {"--append", false, [&](const std::string&) { o.append = true; return std::string(); }},
      {"--jobs", true,
       [&](const std::string& v) {
         std::int64_t jobs = 0;
         const std::string problem = ReadWholeNumber(v, 1, 4096, &jobs);
         o.jobs = static_cast<int>(jobs);
         return problem;
       }},
      {"--plot", true,
       [&](const std::string& v) {
         o.plotFile = v;
         return v.empty() ? std::string("needs a file name") : std::string();
       }},
      {"--levels", true, [&](const std::string& v) { return ReadMapping(v, GreyMapping::Kind::Levels, &o.mapping); }},
      {"--stretch", true, [&](const std::string& v) { return ReadMapping(v, GreyMapping::Kind::Stretch, &o.mapping); }},
  }};
  ParsedArguments parsed = ParseArguments(arguments, rules);
  line.outcome = parsed.outcome;
  line.error = parsed.error;
  if (parsed.outcome != ParseOutcome::Run) return line;
  o.images = std::move(parsed.positionals);
  const auto fail = [&](std::string error) {
    line.outcome = ParseOutcome::BadUsage;
    line.error = std::move(error);
    return line;
  };
  if (o.images.empty()) return fail("no IMAGE given");
  if (o.plan.grid == measure::Grid::Seed && o.plan.origins.kind != measure::OriginPlan::Kind::Single)
    return fail("--origins lays the covering grid at several origins; --grid seed lays the window program's grid once");
  if (!o.plotFile.empty() && o.images.size() > 1) return fail("--plot draws the fit of one IMAGE, not of " + std::to_string(o.images.size()));
  return line;
}
