/*
 * Turns a dict of Python keyword values into a checked CountRequest. One table gives each keyword
 * its name, whether it chooses pixels, and the function that applies it; RequestOfKeywords looks
 * each key up there and lets that function write into the request. The functions rest on small
 * readers (RealOf, WholeOf, TextOf, ItemsOf) that refuse a value of the wrong kind with a
 * ValueError naming the keyword. Rules that span several keywords are left to CheckCountRequest,
 * which runs once all of them are applied.
 */
#include "request_keywords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

#include "count/request_text.h"
#include "count/track_region.h"
#include "count/value_text.h"

namespace py = pybind11;

namespace {

// Becomes a ValueError in Python, worded such as "min_mu: expected a finite number". It does not
// return, so callers go on as if the value had passed.
[[noreturn]] void Refuse(const std::string& keyword, const std::string& problem) {
  throw py::value_error(keyword + ": " + problem);
}

// Takes the answer of a checker that returns its problem as text, where an empty text means there
// is none.
void Check(const std::string& keyword, const std::string& problem) {
  if (!problem.empty()) Refuse(keyword, problem);
}

// The same for checkers that return an Outcome, whose reason becomes the message.
void Check(const std::string& keyword, const Outcome<void>& checked) {
  if (!checked) Refuse(keyword, checked.reason());
}

// Python's True and False, and numpy's.
bool IsTruthValue(py::handle value) {
  // numpy's bool_ is not a subclass of Python's bool, so it needs a test of its own.
  return py::isinstance<py::bool_>(value) || py::isinstance(value, py::module_::import("numpy").attr("bool_"));
}

// Python's bool is a subclass of int, so truth values are turned away first; otherwise min_mu=True
// would be read as 1.
bool IsNumber(py::handle value) {
  return !IsTruthValue(value) && PyNumber_Check(value.ptr()) != 0 && !py::isinstance<py::str>(value);
}

double RealOf(const std::string& keyword, py::handle value) {
  if (!IsNumber(value)) Refuse(keyword, "expected a number, not " + py::repr(value).cast<std::string>());
  const double real = py::float_(py::reinterpret_borrow<py::object>(value)).cast<double>();
  // NaN and the infinities stop here, so the range tests of the callers only meet ordinary
  // numbers. An open side of a window is written None, not inf.
  if (!std::isfinite(real)) Refuse(keyword, "expected a finite number");
  return real;
}

// Reads a whole number in low..high, both included. A Python float is refused even when it has no
// fraction, so 3.0 fails where 3 passes.
std::int64_t WholeOf(const std::string& keyword, py::handle value, std::int64_t low, std::int64_t high) {
  if (!IsNumber(value) || py::isinstance<py::float_>(value))
    Refuse(keyword, "expected a whole number, not " + py::repr(value).cast<std::string>());
  const py::int_ whole(py::reinterpret_borrow<py::object>(value));
  const long long number = PyLong_AsLongLong(whole.ptr());
  // An integer too large for 64 bits, such as 2**70, leaves a Python OverflowError pending. It has
  // to be cleared before the ValueError is thrown, so that one error with the allowed range
  // reaches the caller.
  if (PyErr_Occurred() != nullptr || number < low || number > high) {
    PyErr_Clear();
    Refuse(keyword, "expected a whole number in " + std::to_string(low) + ".." + std::to_string(high));
  }
  return number;
}

bool IsSequence(py::handle value) {
  return (py::isinstance<py::tuple>(value) || py::isinstance<py::list>(value));
}

// Returns borrowed handles: the tuple or list itself keeps its items alive, so they are good only
// while value is. The length must match exactly; what completes the message "expected ...".
std::vector<py::handle> ItemsOf(const std::string& keyword, py::handle value, std::size_t count, const char* what) {
  if (!IsSequence(value) || py::len(value) != count) Refuse(keyword, std::string("expected ") + what);
  std::vector<py::handle> items;
  for (py::handle item : value) items.push_back(item);
  return items;
}

// None gives an empty optional, a side without a bound.
std::optional<double> OpenSideOf(const std::string& keyword, py::handle value) {
  if (value.is_none()) return std::nullopt;
  return RealOf(keyword, value);
}

std::string TextOf(const std::string& keyword, py::handle value) {
  if (!py::isinstance<py::str>(value)) Refuse(keyword, "expected a text, not " + py::repr(value).cast<std::string>());
  return value.cast<std::string>();
}

// A list of pairs stands for a window option given once for each pair.
std::vector<py::handle> EachPair(py::handle value) {
  // The items must all be sequences themselves, so [(0, 10), (20, 30)] is two pairs but [0, 10] is
  // one. An empty list, or a list that mixes pairs with other things, is passed on whole as if it
  // were one pair, and ItemsOf or the readers of the sides then refuse it.
  const bool several = py::isinstance<py::list>(value) && py::len(value) > 0 &&
                       std::all_of(value.begin(), value.end(), [](py::handle item) { return IsSequence(item); });
  if (!several) return {value};
  std::vector<py::handle> pairs;
  for (py::handle item : value) pairs.push_back(item);
  return pairs;
}

// Serves the window types whose low and high are optional reals. Each pair is checked and then
// appended, so the request's windows stand in the order of the keywords and, within one keyword,
// of its pairs.
template <typename Window>
void AddOpenWindows(CountRequest& request, const std::string& keyword, py::handle value) {
  for (py::handle pair : EachPair(value)) {
    const std::vector<py::handle> sides = ItemsOf(keyword, pair, 2, "a pair (LO, HI), either side None");
    Window window;
    window.low = OpenSideOf(keyword, sides[0]);
    window.high = OpenSideOf(keyword, sides[1]);
    Check(keyword, CheckOpenInterval(window.low, window.high));
    request.windows.push_back(window);
  }
}

// Grey windows are whole levels in 0..255 with both sides required, so None is refused here. LO
// may equal HI: (100, 100) is a window of one level.
void AddGreyWindows(CountRequest& request, const std::string& keyword, py::handle value) {
  for (py::handle pair : EachPair(value)) {
    const std::vector<py::handle> sides = ItemsOf(keyword, pair, 2, "a pair (LO, HI) of grey levels");
    const int low = static_cast<int>(WholeOf(keyword, sides[0], 0, 255));
    const int high = static_cast<int>(WholeOf(keyword, sides[1], 0, 255));
    if (low > high) Refuse(keyword, "LO must not be above HI");
    request.windows.push_back(measure::BrightnessWindow{low, high});
  }
}

// Only real truth values pass; 1 and 0 are refused, so that a number given to a flag by mistake is
// noticed.
bool FlagOf(const std::string& keyword, py::handle value) {
  if (!IsTruthValue(value)) Refuse(keyword, "expected True or False");
  return value.cast<bool>();
}

// Both ends are allowed. The message prints the bounds as integers, so low and high should be
// whole numbers, as 0..1 and 0..90 are.
double BoundedRealOf(const std::string& keyword, py::handle value, double low, double high) {
  const double real = RealOf(keyword, value);
  if (!(low <= real && real <= high))
    Refuse(keyword, "expected a number in " + std::to_string(static_cast<int>(low)) + ".." + std::to_string(static_cast<int>(high)));
  return real;
}

// A text is left to ReadRasters, which writes into the plan itself. A single raster is treated as
// a list of one, and each number must lie in 1..kLargestCountRaster before RasterList sees the
// whole list.
void SetRasters(CountRequest& request, const std::string& keyword, py::handle value) {
  if (py::isinstance<py::str>(value)) {
    Check(keyword, ReadRasters(value.cast<std::string>(), &request.plan));
    return;
  }
  std::vector<std::int64_t> rasters;
  if (IsNumber(value)) {
    rasters.push_back(WholeOf(keyword, value, 1, kLargestCountRaster));
  } else if (IsSequence(value)) {
    for (py::handle raster : value) rasters.push_back(WholeOf(keyword, raster, 1, kLargestCountRaster));
  } else {
    Refuse(keyword, "expected a list of rasters, a raster or a text such as \"2..64\"");
  }
  const Outcome<std::vector<int>> list = RasterList(std::move(rasters));
  if (!list) Refuse(keyword, list.reason());
  request.plan.rasters = *list;
  // Rasters given as numbers also switch off chooseFitRange; for a text that setting is left to
  // ReadRasters.
  request.plan.chooseFitRange = false;
}

// A number n asks for n origins of the Spread kind, so origins=16 gives {Spread, 16}; anything
// else must be a text for ReadOrigins.
void SetOrigins(CountRequest& request, const std::string& keyword, py::handle value) {
  if (IsNumber(value)) {
    request.plan.origins = {measure::OriginPlan::Kind::Spread, WholeOf(keyword, value, 1, INT64_MAX)};
    return;
  }
  Check(keyword, ReadOrigins(TextOf(keyword, value), &request.plan));
}

// A text such as "-5..5/0.5", one number or a sequence of numbers.
void SetMoments(CountRequest& request, const std::string& keyword, py::handle value) {
  if (py::isinstance<py::str>(value)) {
    Check(keyword, ReadMoments(value.cast<std::string>(), &request.moments));
    return;
  }
  std::vector<double> moments;
  if (IsNumber(value)) {
    moments.push_back(RealOf(keyword, value));
  } else if (IsSequence(value) || py::isinstance(value, py::module_::import("numpy").attr("ndarray"))) {
    for (py::handle q : value) moments.push_back(RealOf(keyword, q));
  } else {
    Refuse(keyword, "expected a list of numbers, a number or a text such as \"-5..5\"");
  }
  Outcome<std::vector<double>> list = MomentList(std::move(moments));
  if (!list) Refuse(keyword, list.reason());
  // The list replaces the request's moments as a whole instead of adding to them.
  request.moments = std::move(*list);
}

// The levels and stretch keywords share the one mapping of the request, and a kind of MinMax is
// taken to mean that neither has been given. Whichever of the two comes second in the dict finds
// the other's kind and is refused. The mapping is stored only after MappingProblem has passed it.
void SetMapping(CountRequest& request, const std::string& keyword, py::handle value, GreyMapping::Kind kind) {
  if (request.mapping.kind != GreyMapping::Kind::MinMax && request.mapping.kind != kind)
    Refuse(keyword, "give only one of levels and stretch");
  const std::vector<py::handle> bounds = ItemsOf(keyword, value, 2, "a pair of numbers");
  const GreyMapping mapping{kind, RealOf(keyword, bounds[0]), RealOf(keyword, bounds[1])};
  Check(keyword, MappingProblem(mapping));
  request.mapping = mapping;
}

void SetTrack(CountRequest& request, const std::string& keyword, py::handle value) {
  const std::vector<py::handle> parts = ItemsOf(keyword, value, 3, "(LON, LAT, TIME): Stonyhurst degrees and a UTC time");
  // The time as an ISO 8601 text, or anything whose isoformat() gives one (datetime, astropy's Time).
  py::object time = py::reinterpret_borrow<py::object>(parts[2]);
  // The text replaces the object in time, which keeps it alive until TextOf has copied it. An
  // object without isoformat() stays as it is and is refused by TextOf.
  if (!py::isinstance<py::str>(time) && py::hasattr(time, "isoformat")) time = time.attr("isoformat")();
  const Outcome<TrackRequest> track = TrackCentreAt(RealOf(keyword, parts[0]), RealOf(keyword, parts[1]), TextOf(keyword, time));
  if (!track) Refuse(keyword, track.reason());
  request.track = *track;
}

// Appends one size with its unit, so size, size_px and size_deg given together add up in the
// dict's order. One keyword takes one pair: a list of pairs is not taken apart here as it is for
// windows.
void AddTrackSize(CountRequest& request, const std::string& keyword, py::handle value, TrackSizeUnit unit) {
  const std::vector<py::handle> sides = ItemsOf(keyword, value, 2, "a pair (W, H)");
  const std::array<double, 2> size{RealOf(keyword, sides[0]), RealOf(keyword, sides[1])};
  if (!(size[0] > 0 && size[1] > 0)) Refuse(keyword, "W and H must be above 0");
  request.trackSizes.push_back({unit, size});
}

// One row of the table. The function in apply gets the keyword's name as well, so that the readers
// can put it in their messages.
struct Keyword {
  const char* name;
  // Read only by IsWindowKeyword; it has no effect on how the value is applied.
  bool choosesPixels;
  std::function<void(CountRequest&, const std::string&, py::handle)> apply;
};

// Built at the first call and kept, so pointers to its rows stay good. The array's size must
// follow the rows: too many do not compile, while too few would leave rows with a null name that
// KeywordNamed compares and CountKeywords copies. The order of the rows is the order CountKeywords
// reports.
const std::array<Keyword, 30>& KeywordTable() {
  static const std::array<Keyword, 30> table = {{
      {"window", true, AddGreyWindows},
      {"values", true, AddOpenWindows<measure::ValueWindow>},
      {"abs", true, [](CountRequest& r, const std::string& k, py::handle v) { r.absolute = FlagOf(k, v); }},
      {"relative", true, AddOpenWindows<measure::RelativeWindow>},
      {"disk", true,
       [](CountRequest& r, const std::string& k, py::handle v) {
         const std::vector<py::handle> n = ItemsOf(k, v, 3, "(X, Y, R)");
         const DiskArgument disk{RealOf(k, n[0]), RealOf(k, n[1]), RealOf(k, n[2])};
         if (!(disk.radius > 0)) Refuse(k, "the radius R must be above 0");
         r.disk = disk;
       }},
      {"min_mu", true, [](CountRequest& r, const std::string& k, py::handle v) { r.minimumMu = BoundedRealOf(k, v, 0, 1); }},
      {"measure", false,
       [](CountRequest& r, const std::string& k, py::handle v) {
         // The one text sets two fields, what is counted and the kind of measure.
         Check(k, ReadMeasure(TextOf(k, v), &r.counted, &r.measureKind));
       }},
      {"weight", false,
       [](CountRequest& r, const std::string& k, py::handle v) { Check(k, ReadWeight(TextOf(k, v), &r.weight)); }},
      {"q", false, SetMoments},
      {"region", false,
       [](CountRequest& r, const std::string& k, py::handle v) {
         const std::vector<py::handle> c = ItemsOf(k, v, 4, "(X1, Y1, X2, Y2)");
         const measure::Region region{static_cast<int>(WholeOf(k, c[0], 1, INT32_MAX)), static_cast<int>(WholeOf(k, c[1], 1, INT32_MAX)),
                                      static_cast<int>(WholeOf(k, c[2], 1, INT32_MAX)), static_cast<int>(WholeOf(k, c[3], 1, INT32_MAX))};
         // Equal corners are allowed, so (10, 20, 10, 20) passes. The image has not been read yet,
         // so whether the region fits in it cannot be tested here.
         if (region.x1 > region.x2 || region.y1 > region.y2) Refuse(k, "X1 must not be above X2, nor Y1 above Y2");
         r.region = region;
       }},
      {"region_arcsec", false,
       [](CountRequest& r, const std::string& k, py::handle v) {
         const std::vector<py::handle> c = ItemsOf(k, v, 4, "(X1, Y1, X2, Y2) in arcsec");
         r.arcsecRegion = ArcsecRegion{{RealOf(k, c[0]), RealOf(k, c[1])}, {RealOf(k, c[2]), RealOf(k, c[3])}};
       }},
      {"max_angle", false, [](CountRequest& r, const std::string& k, py::handle v) { r.maxAngle = BoundedRealOf(k, v, 0, 90); }},
      {"rasters", false, SetRasters},
      {"grid", false, [](CountRequest& r, const std::string& k, py::handle v) { Check(k, ReadGrid(TextOf(k, v), &r.plan)); }},
      {"origins", false, SetOrigins},
      {"boxes", false, [](CountRequest& r, const std::string& k, py::handle v) { Check(k, ReadBoxes(TextOf(k, v), &r.plan)); }},
      // A selection has no bounds to move.
      {"vary", true,
       [](CountRequest& r, const std::string& k, py::handle v) {
         const double delta = RealOf(k, v);
         if (!(delta > 0)) Refuse(k, "expected a number above 0");
         r.vary = delta;
       }},
      {"levels", true,
       [](CountRequest& r, const std::string& k, py::handle v) { SetMapping(r, k, v, GreyMapping::Kind::Levels); }},
      {"stretch", true,
       [](CountRequest& r, const std::string& k, py::handle v) { SetMapping(r, k, v, GreyMapping::Kind::Stretch); }},
      {"track", false, SetTrack},
      {"size", false,
       [](CountRequest& r, const std::string& k, py::handle v) { AddTrackSize(r, k, v, TrackSizeUnit::Arcsec); }},
      {"size_px", false,
       [](CountRequest& r, const std::string& k, py::handle v) { AddTrackSize(r, k, v, TrackSizeUnit::Pixels); }},
      {"size_deg", false,
       [](CountRequest& r, const std::string& k, py::handle v) { AddTrackSize(r, k, v, TrackSizeUnit::Degrees); }},
      {"follow", false, [](CountRequest& r, const std::string& k, py::handle v) { r.trackFollow = FlagOf(k, v); }},
      {"rotation", false,
       [](CountRequest& r, const std::string& k, py::handle v) {
         // The field is written before the test, which leaves no trace: the exception discards the
         // whole request.
         r.rotation = RotationModelNamed(TextOf(k, v));
         if (!r.rotation) Refuse(k, "expected howard, snodgrass or allen");
       }},
      {"features", false, [](CountRequest& r, const std::string& k, py::handle v) { r.features = FlagOf(k, v); }},
      {"connectivity", false,
       [](CountRequest& r, const std::string& k, py::handle v) {
         // WholeOf only narrows the number to 1..8; ConnectivityOf decides which of those it
         // takes.
         const Outcome<measure::Connectivity> connectivity = ConnectivityOf(WholeOf(k, v, 1, 8));
         if (!connectivity) Refuse(k, connectivity.reason());
         r.connectivity = *connectivity;
       }},
      {"min_area", false,
       [](CountRequest& r, const std::string& k, py::handle v) { r.minimumFeatureArea = WholeOf(k, v, 1, kLargestFeatureArea); }},
      {"pa_min_area", false,
       [](CountRequest& r, const std::string& k, py::handle v) { r.perimeterAreaMinimum = WholeOf(k, v, 1, kLargestFeatureArea); }},
      {"hdu", false,
       [](CountRequest& r, const std::string& k, py::handle v) {
         // An integer is turned into text, 1 into "1", so that ReadHduChoice handles both forms.
         // True counts as an int in this test, but WholeOf then refuses it.
         const std::string text = py::isinstance<py::int_>(v) ? std::to_string(WholeOf(k, v, 0, INT32_MAX)) : TextOf(k, v);
         Check(k, ReadHduChoice(text, &r.hdu));
       }},
  }};
  return table;
}

const Keyword* KeywordNamed(const std::string& name) {
  for (const Keyword& keyword : KeywordTable())
    if (name == keyword.name) return &keyword;
  return nullptr;
}

}  // namespace

CountRequest RequestOfKeywords(const py::dict& keywords, const std::string& image) {
  CountRequest request;
  request.images = {image};
  // Drops any windows a new request starts with, so that it holds only those the keywords add.
  request.windows.clear();
  for (const auto& [key, value] : keywords) {
    const std::string name = key.cast<std::string>();
    const Keyword* keyword = KeywordNamed(name);
    // Tested before the value is looked at, so a misspelt keyword is refused even when its value
    // is None.
    if (keyword == nullptr) throw py::value_error("count takes no keyword " + name);
    // None leaves an option at its default, and False a flag.
    if (value.is_none()) continue;
    keyword->apply(request, name, value);
  }
  // Must come after the loop: the dict may give the keywords in any order, so rules between them
  // can be judged only when all are in place.
  if (const Outcome<void> checked = CheckCountRequest(request); !checked) throw py::value_error(checked.reason());
  return request;
}

std::vector<std::string> CountKeywords() {
  std::vector<std::string> names;
  for (const Keyword& keyword : KeywordTable()) names.emplace_back(keyword.name);
  return names;
}

// An unknown name answers false instead of raising an error.
bool IsWindowKeyword(const std::string& name) {
  const Keyword* keyword = KeywordNamed(name);
  return keyword != nullptr && keyword->choosesPixels;
}
