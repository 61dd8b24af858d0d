/*
 * Places a box in one frame around a point that rotates with the Sun. TrackCentreAt and
 * ReadTrackCentre make the request; TrackedRegion carries its centre to the frame's time, projects
 * it with PixelOf, builds a box in the unit asked for and cuts it to the image. FollowedPlace can
 * then shift that box towards a measured centroid. Boxes are inclusive at both ends and count
 * pixels from 1, and failures after the carrying step begin with the same account of where the
 * centre went.
 */
#include "count/track_region.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "count/value_text.h"

namespace {

// Sample points on each edge of a heliographic patch: its projection's bounding box is found
// from its outline, which bulges between the corners.
constexpr int kPatchEdgeSamples = 32;

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. The value must fit an int, which
// PixelOf ensures for projected points.
int Nearest(double value) { return static_cast<int>(std::floor(value + 0.5)); }

std::string DegreesText(const StonyhurstPoint& point) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f,%.2f", point.longitude, point.latitude);
  return text;
}

// The box cut to the image; empty when nothing of it is left.
std::optional<measure::Region> WithinImage(measure::Region box, const CountSource& source) {
  // Pixels are numbered 1..width and 1..height, so a box from -3 to 5 becomes 1..5, while one from
  // -3 to 0 ends up with x1 above x2 and is dropped.
  box.x1 = std::max(box.x1, 1), box.y1 = std::max(box.y1, 1);
  box.x2 = std::min(box.x2, source.width), box.y2 = std::min(box.y2, source.height);
  if (box.x1 > box.x2 || box.y1 > box.y2) return std::nullopt;
  return box;
}

// A box of whole pixels, `width` x `height`, centred as nearly as whole pixels allow on a point.
measure::Region PixelBoxAround(const FitsPixel& centre, double width, double height) {
  // At least one pixel a side, so that a tiny size still gives a box.
  const int w = std::max(1, Nearest(width)), h = std::max(1, Nearest(height));
  // The added 0.5 accounts for the box holding both end pixels. Around x = 10, a width of 3 gives
  // 9..11, centred exactly; a width of 4 gives 9..12, centred on 10.5.
  const int x1 = Nearest(centre.x - w / 2.0 + 0.5), y1 = Nearest(centre.y - h / 2.0 + 0.5);
  return {x1, y1, x1 + w - 1, y1 + h - 1};
}

// Goes through the sky position, since the pixel follows from helioprojective coordinates; empty
// when either step gives nothing.
std::optional<FitsPixel> PixelOf(const SolarCoordinates& coordinates, const StonyhurstPoint& point) {
  const std::optional<Helioprojective> seen = coordinates.HeliographicToHelioprojective(point.longitude, point.latitude);
  if (!seen) return std::nullopt;
  const std::optional<FitsPixel> pixel = coordinates.HelioprojectiveToPixel(*seen);
  // The limit of 1e9 keeps the later rounding to int, and the sums made with it, within range.
  if (!pixel || !std::isfinite(pixel->x) || !std::isfinite(pixel->y) || std::fabs(pixel->x) > 1e9 ||
      std::fabs(pixel->y) > 1e9)
    return std::nullopt;
  return pixel;
}

// The bounding box of the visible part of the patch's outline, rounded to whole pixels.
std::optional<measure::Region> PatchBox(const SolarCoordinates& coordinates, const StonyhurstPoint& centre,
                                        double width, double height) {
  std::optional<measure::Region> box;
  const auto take = [&](double longitude, double latitude) {
    const std::optional<FitsPixel> at = PixelOf(coordinates, {longitude, latitude});
    if (!at) return;
    const int x = Nearest(at->x), y = Nearest(at->y);
    // The first visible point starts the box, so it stays empty when no sample can be projected.
    if (!box) box = measure::Region{x, y, x, y};
    box->x1 = std::min(box->x1, x), box->x2 = std::max(box->x2, x);
    box->y1 = std::min(box->y1, y), box->y2 = std::max(box->y2, y);
  };
  // Latitudes stop at the poles: a centre at 85 with a height of 20 covers 75..90. Longitudes are
  // passed on without wrapping.
  const double west = centre.longitude - width / 2, south = std::max(-90.0, centre.latitude - height / 2);
  const double north = std::min(90.0, centre.latitude + height / 2);
  // Both ends are included, so f runs from 0 to 1 and the corners are sampled too; meeting a
  // corner twice does not change the box.
  for (int k = 0; k <= kPatchEdgeSamples; ++k) {
    const double f = static_cast<double>(k) / kPatchEdgeSamples;
    take(west + f * width, south);
    take(west + f * width, north);
    take(west, south + f * (north - south));
    take(west + width, south + f * (north - south));
  }
  return box;
}

}  // namespace

Outcome<TrackRequest> TrackCentreAt(double longitude, double latitude, const std::string& time) {
  // Written as a negated range test so that NaN is refused as well.
  if (!(latitude >= -90 && latitude <= 90)) return Failure{"LAT must lie in -90..90"};
  const Outcome<ObservationTime> at = UtcTimeOf(time);
  if (!at) return Failure{at.reason()};
  TrackRequest track;
  track.centre = {longitude, latitude};
  track.time = *at;
  track.timeText = time;
  return track;
}

// On success the whole request is replaced, so unit, size, follow and model return to their
// defaults and have to be set afterwards. On failure `track` is left as it was.
Outcome<void> ReadTrackCentre(const std::string& text, TrackRequest* track) {
  const std::size_t at = text.find('@');
  if (at == std::string::npos) return Failure{"expected LON,LAT@TIME (Stonyhurst degrees and an ISO 8601 UTC time)"};
  std::vector<double> degrees;
  if (const Outcome<void> read = ReadRealNumbers(text.substr(0, at), 2, &degrees); !read)
    return Failure{"LON,LAT " + read.reason()};
  const Outcome<TrackRequest> centre = TrackCentreAt(degrees[0], degrees[1], text.substr(at + 1));
  if (!centre) return Failure{centre.reason()};
  *track = *centre;
  return {};
}

Outcome<TrackedPlace> TrackedRegion(const TrackRequest& track, const CountSource& source) {
  const SolarCoordinates& coordinates = source.coordinates;
  // The time and the geometry are checked first because the code below dereferences both.
  if (!coordinates.DateObs())
    return Failure{"--track needs the frame's time, and its header gives no DATE-OBS or T_OBS"};
  const Outcome<ObservationTime> frameTime = UtcTimeOf(*coordinates.DateObs());
  if (!frameTime) return Failure{"--track needs the frame's time: " + frameTime.reason()};
  if (!coordinates.HasWorldCoordinates() || !coordinates.ObserverDistance())
    return Failure{"--track needs helioprojective world coordinates with DSUN_OBS, which this image has not"};
  const StonyhurstPoint carried = CarryByRotation(track.centre, track.time, *frameTime, track.model);
  const std::string where = "the tracked centre " + DegreesText(track.centre) + " at " + track.timeText +
                            " is carried to " + DegreesText(carried) + " at " + *coordinates.DateObs();
  const std::optional<FitsPixel> centre = PixelOf(coordinates, carried);
  if (!centre) return Failure{where + ", behind the limb"};
  std::optional<measure::Region> box;
  switch (track.unit) {
    case TrackSizeUnit::Pixels:
      box = PixelBoxAround(*centre, track.width, track.height);
      break;
    case TrackSizeUnit::Arcsec: {
      // Dereferenced without a test because PixelOf has just succeeded for this same point.
      const Helioprojective seen = *coordinates.HeliographicToHelioprojective(carried.longitude, carried.latitude);
      // Half the size goes to each side: 100 arcsec around x = 300 spans 250..350.
      const std::optional<FitsPixelBox> pixels = coordinates.PixelBoxOfArcsec(
          {seen.x - track.width / 2, seen.y - track.height / 2}, {seen.x + track.width / 2, seen.y + track.height / 2});
      if (pixels) box = measure::Region{pixels->x1, pixels->y1, pixels->x2, pixels->y2};
      break;
    }
    case TrackSizeUnit::Degrees:
      box = PatchBox(coordinates, carried, track.width, track.height);
      break;
  }
  if (!box) return Failure{where + ", and its box has no pixel position in this image"};
  const std::optional<measure::Region> inside = WithinImage(*box, source);
  if (!inside) return Failure{where + ", and its box lies outside the image"};
  // The shift starts at 0; FollowedPlace fills it in.
  return TrackedPlace{*inside, {carried, 0, 0}};
}

TrackedPlace FollowedPlace(const TrackedPlace& place, const FitsPixel& centroid, const CountSource& source) {
  const measure::Region& r = place.region;
  const double width = r.x2 - r.x1 + 1, height = r.y2 - r.y1 + 1;
  const auto bounded = [](double shift, double side) {
    // A side of 10 allows 2 pixels and a side below 4 allows none. For the box 11..20, centred on
    // 15.5, a centroid at 20 asks for 4.5, rounded to 5 and held to 2.
    const double limit = std::floor(side / 4);
    return static_cast<int>(std::clamp(static_cast<double>(Nearest(shift)), -limit, limit));
  };
  const int dx = bounded(centroid.x - (r.x1 + r.x2) / 2.0, width);
  const int dy = bounded(centroid.y - (r.y1 + r.y2) / 2.0, height);
  TrackedPlace followed = place;
  // Cutting can make the box smaller than before; if nothing of it is left in the image, the old
  // region stays.
  followed.region = WithinImage({r.x1 + dx, r.y1 + dy, r.x2 + dx, r.y2 + dy}, source).value_or(r);
  // These record the bounded shift as applied before the cut, and replace any earlier shift
  // instead of adding to it.
  followed.centre.dx = dx, followed.centre.dy = dy;
  return followed;
}
