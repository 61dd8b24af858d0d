/*
 * Turns a solar image's FITS header into an observer, a solar radius and a WCSLIB projection, then
 * uses them to carry positions between pixels, angles on the sky and points of the Sun's sphere.
 * The constructor does the header reading, and its order matters because later fallbacks use
 * values settled earlier. The query methods then build on each other: a pixel goes through wcsp2s
 * to sky angles, that line of sight is met with the sphere, and the point is rotated by the
 * observer's latitude into heliographic coordinates. A step that cannot be done gives an empty
 * optional, which the callers above it pass on. WCSLIB works in degrees, the trigonometry in
 * radians, and sky positions are handed out in arcsec.
 */
#include "image/solar_coordinates.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include <wcs.h>
#include <wcshdr.h>

#include "image/observer_place.h"
#include "image/fits/fits_header_keys.h"
#include "image/observation_time.h"
#include "image/solar_header_cards.h"

namespace {

constexpr double kArcsecPerDegree = 3600;
constexpr double kDegree = std::numbers::pi / 180;
// Radians in one arcsec: multiply to enter the trigonometry, divide to leave it.
constexpr double kArcsec = kDegree / kArcsecPerDegree;
// Pixels count as square when their sides and the angle between them agree to this part.
constexpr double kSquareTolerance = 1e-3;

// A longitude in degrees brought into (-180, 180].
double Centred(double degrees) {
  // fmod keeps the sign and leaves a value inside (-360, 360), so a single shift is enough: 270
  // becomes -90, and -180 becomes 180.
  degrees = std::fmod(degrees, 360.0);
  if (degrees > 180) degrees -= 360;
  if (degrees <= -180) degrees += 360;
  return degrees;
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The primary world coordinates of the first two pixel axes, if they are helioprojective
// longitude and latitude; set up (wcsset) and owned by the caller.
wcsprm* HelioprojectiveWcs(const std::string& header) {
  // Cards are 80 characters each; a shorter remainder is dropped, so 250 characters count as 3
  // cards and 240 are copied.
  const int records = static_cast<int>(header.size() / 80);
  if (records == 0) return nullptr;
  std::vector<char> text(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(records) * 80);
  text.push_back('\0');
  int rejected = 0, count = 0;
  wcsprm* all = nullptr;
  // WCSLIB allocates the array `all`, one entry for each coordinate description found; it must go
  // back through wcsvfree. Rejected cards are counted but do not fail the parse.
  if (wcspih(text.data(), records, WCSHDR_all, 0, &rejected, &count, &all) != 0) return nullptr;
  wcsprm* primary = nullptr;
  for (int k = 0; k < count; ++k)
    if (all[k].alt[0] == ' ' || all[k].alt[0] == '\0') primary = &all[k];

  wcsprm* chosen = nullptr;
  if (primary != nullptr && primary->naxis >= 2) {
    // A deep copy is needed because the array that `primary` points into is freed below. The flag
    // of -1 tells WCSLIB that the struct has never been initialised, so it does not try to free
    // garbage pointers.
    auto* copy = new wcsprm;
    copy->flag = -1;
    // Axis numbers count from 1 here. Cutting a cube down to its first two axes also fixes naxis
    // at 2, which PixelStep and the two-element arrays of the conversions rely on.
    int axes[2] = {1, 2}, axisCount = 2;
    // The order of the tests matters: wcsset fills in lng and lat, which stay negative without a
    // celestial pair, and only then may they index ctype. The prefix test leaves the projection
    // open, so HPLN-TAN and HPLN-ARC both pass.
    if (wcssub(1, primary, &axisCount, axes, copy) == 0 && wcsset(copy) == 0 && copy->lng >= 0 && copy->lat >= 0 &&
        StartsWith(copy->ctype[copy->lng], "HPLN") && StartsWith(copy->ctype[copy->lat], "HPLT")) {
      chosen = copy;
    } else {
      wcsfree(copy);
      delete copy;
    }
  }
  wcsvfree(&count, &all);
  return chosen;
}

}  // namespace

// wcsfree releases the arrays WCSLIB allocated inside the struct, delete the struct itself. This
// has to be defined where wcsprm is a complete type, which the header only declares.
void SolarCoordinates::WcsDeleter::operator()(wcsprm* wcs) const {
  wcsfree(wcs);
  delete wcs;
}

// The unused int only tells the private constructor apart from this one, which would otherwise
// have the same signature.
SolarCoordinates::SolarCoordinates(const CheckedFitsHeader& header) : SolarCoordinates(StandardSolarCards(header), 0) {}

// wcs_ is set before the body runs, and the SOLAR_R fallback below needs that, as it asks
// Cdelt1Arcsec for the pixel size.
SolarCoordinates::SolarCoordinates(const CheckedFitsHeader& cards, int) : wcs_(HelioprojectiveWcs(cards.Reserialised())) {
  const FitsHeaderKeys keys(cards);
  dateObs_ = keys.Text("DATE-OBS");
  if (!dateObs_) dateObs_ = keys.Text("T_OBS");
  telescope_ = keys.Text("TELESCOP");
  instrument_ = keys.Text("INSTRUME");
  wavelength_ = keys.Text("WAVELNTH");
  bunit_ = keys.Text("BUNIT");

  // Zero, negative, infinite and NaN values count as absent, so that the next fallback is tried
  // instead of a useless distance or radius.
  const auto positive = [](std::optional<double> value) {
    return value && std::isfinite(*value) && *value > 0 ? value : std::nullopt;
  };
  const auto finite = [](std::optional<double> value) { return value && std::isfinite(*value) ? value : std::nullopt; };
  // SOHO's EIT gives the observer's heliocentric ecliptic position in km (HEC_X, HEC_Y, HEC_Z)
  // and the disk's radius in pixels (SOLAR_R), as sunpy reads them.
  const std::optional<double> hecX = finite(keys.Number("HEC_X")), hecY = finite(keys.Number("HEC_Y")),
                              hecZ = finite(keys.Number("HEC_Z"));
  const bool eclipticObserver = hecX && hecY && hecZ && instrument_ && *instrument_ == "EIT";
  observerDistance_ = positive(keys.Number("DSUN_OBS"));
  // The position is in km and the distance in metres, hence the factor 1000. DSUN_OBS wins when it
  // is usable.
  if (!observerDistance_ && eclipticObserver)
    observerDistance_ = positive(1000 * std::sqrt(*hecX * *hecX + *hecY * *hecY + *hecZ * *hecZ));
  solarRadiusArcsec_ = positive(keys.Number("RSUN_OBS"));
  if (const std::optional<double> pixels = positive(keys.Number("SOLAR_R")); !solarRadiusArcsec_ && pixels)
    if (const std::optional<double> side = Cdelt1Arcsec()) solarRadiusArcsec_ = *pixels * *side;
  // Without RSUN_REF the sphere is the one the disk's angular radius gives at the observer's
  // distance, as sunpy makes it; else the nominal one.
  if (const std::optional<double> reference = positive(keys.Number("RSUN_REF"))) solarRadius_ = *reference;
  else if (solarRadiusArcsec_ && observerDistance_)
    solarRadius_ = *observerDistance_ * std::sin(*solarRadiusArcsec_ * kArcsec);
  // Runs after both radius and distance are settled. The comparison keeps the argument of asin
  // below 1. With the nominal radius and 1.496e11 m the ratio is 0.00465, which gives about 959.2
  // arcsec.
  if (!solarRadiusArcsec_ && observerDistance_ && solarRadius_ < *observerDistance_)
    solarRadiusArcsec_ = std::asin(solarRadius_ / *observerDistance_) / kArcsec;
  observerLatitude_ = finite(keys.Number("HGLT_OBS")).value_or(finite(keys.Number("CRLT_OBS")).value_or(0));
  observerLongitude_ = finite(keys.Number("HGLN_OBS")).value_or(0);
  // Where the header gives the observer otherwise, its place as sunpy finds it: an SDO frame's
  // from its heliocentric ecliptic position, else from the Carrington longitude.
  const Outcome<ObservationTime> time = dateObs_ ? UtcTimeOf(*dateObs_) : Outcome<ObservationTime>(Failure{"no DATE-OBS"});
  const std::optional<double> haex = finite(keys.Number("HAEX_OBS")), haey = finite(keys.Number("HAEY_OBS")),
                              haez = finite(keys.Number("HAEZ_OBS")), carrington = finite(keys.Number("CRLN_OBS"));
  // rfind with position 0 looks only at the start of the text, so this is a prefix test.
  const bool sdo = haex && haey && haez && telescope_ && telescope_->rfind("SDO/", 0) == 0;
  // An ecliptic position replaces both angles read above, even where HGLN_OBS or HGLT_OBS was
  // given. Without a usable time those angles stay.
  if (time && (sdo || eclipticObserver)) {
    const double position[3] = {sdo ? *haex : *hecX, sdo ? *haey : *hecY, sdo ? *haez : *hecZ};
    const StonyhurstDirection observer = StonyhurstOfEcliptic(position, *time);
    observerLongitude_ = observer.longitude;
    observerLatitude_ = observer.latitude;
  } else if (time && carrington && !finite(keys.Number("HGLN_OBS"))) {
    // Only the longitude is replaced; the latitude remains the one from HGLT_OBS or CRLT_OBS.
    observerLongitude_ = StonyhurstLongitudeOfCarrington(*carrington, observerDistance_, *time);
  }
  if (wcs_) {
    // A header may put latitude on the first axis, so world arrays are indexed through these two
    // and not by a fixed order.
    longitudeAxis_ = wcs_->lng;
    latitudeAxis_ = wcs_->lat;
    gnomonic_ = GnomonicProjection::Of(*wcs_);
  }
}

SolarCoordinates::~SolarCoordinates() = default;
// Moving hands over the wcsprm and leaves the source without world coordinates; the unique_ptr
// rules out copying.
SolarCoordinates::SolarCoordinates(SolarCoordinates&&) noexcept = default;
SolarCoordinates& SolarCoordinates::operator=(SolarCoordinates&&) noexcept = default;

namespace {

// The helioprojective step (degrees) of one pixel along pixel axis `axis` at the reference
// pixel: column `axis` of CDELT times PC (CD and CROTA2 are turned into PC by wcsset).
struct Step {
  double along[2];
};

Step PixelStep(const wcsprm& wcs, int axis) {
  // pc is stored row by row with naxis = 2, so element (i, axis) is at i * 2 + axis. wcsset has
  // already converted cdelt to degrees.
  return {{wcs.cdelt[0] * wcs.pc[0 * 2 + axis], wcs.cdelt[1] * wcs.pc[1 * 2 + axis]}};
}

double Length(const Step& step) { return std::hypot(step.along[0], step.along[1]); }

}  // namespace

std::optional<double> SolarCoordinates::Cdelt1Arcsec() const {
  if (!wcs_) return std::nullopt;
  return Length(PixelStep(*wcs_, 0)) * kArcsecPerDegree;
}

std::optional<double> SolarCoordinates::Cdelt2Arcsec() const {
  if (!wcs_) return std::nullopt;
  return Length(PixelStep(*wcs_, 1)) * kArcsecPerDegree;
}

std::optional<double> SolarCoordinates::SquarePixelArcsec() const {
  if (!wcs_) return std::nullopt;
  const Step columns = PixelStep(*wcs_, 0), rows = PixelStep(*wcs_, 1);
  const double a = Length(columns), b = Length(rows);
  // Written as a negation so that a NaN length is refused along with zero.
  if (!(a > 0 && b > 0)) return std::nullopt;
  const double cosine = (columns.along[0] * rows.along[0] + columns.along[1] * rows.along[1]) / (a * b);
  // The sides may differ by a thousandth of the longer one: 0.6 and 0.6005 arcsec pass, since
  // 0.0005 is below 0.0006005, and give 0.60025. The cosine is near 0 when the steps are
  // perpendicular.
  if (std::fabs(a - b) > kSquareTolerance * std::max(a, b) || std::fabs(cosine) > kSquareTolerance) return std::nullopt;
  return (a + b) / 2 * kArcsecPerDegree;
}

std::optional<double> SolarCoordinates::RasterArcsec(double rasterPixels) const {
  const std::optional<double> side = SquarePixelArcsec();
  if (!side) return std::nullopt;
  return rasterPixels * *side;
}

std::optional<double> SolarCoordinates::RasterMegametres(double rasterPixels) const {
  const std::optional<double> arcsec = RasterArcsec(rasterPixels);
  if (!arcsec || !observerDistance_) return std::nullopt;
  // pi / 648000 is the radians in an arcsec, and the small angle times the distance is the length.
  // At 1.496e11 m, 1 arcsec comes to about 0.725 Mm.
  return *arcsec * *observerDistance_ * std::numbers::pi / 648000 / 1e6;
}

std::optional<Helioprojective> SolarCoordinates::PixelToHelioprojective(const FitsPixel& pixel) const {
  if (!wcs_) return std::nullopt;
  const double pixcrd[2] = {pixel.x, pixel.y};
  double imgcrd[2], phi, theta, world[2];
  int status = 0;
  if (wcsp2s(wcs_.get(), 1, 2, pixcrd, imgcrd, &phi, &theta, world, &status) != 0 || status != 0) return std::nullopt;
  // A longitude just below 360 degrees lies just across the disk centre's meridian: 359.9 becomes
  // -0.1, or -360 arcsec.
  return Helioprojective{Centred(world[longitudeAxis_]) * kArcsecPerDegree, world[latitudeAxis_] * kArcsecPerDegree};
}

std::optional<FitsPixel> SolarCoordinates::HelioprojectiveToPixel(const Helioprojective& point) const {
  if (!wcs_) return std::nullopt;
  double world[2];
  world[longitudeAxis_] = point.x / kArcsecPerDegree;
  world[latitudeAxis_] = point.y / kArcsecPerDegree;
  double phi, theta, imgcrd[2], pixcrd[2];
  int status = 0;
  if (wcss2p(wcs_.get(), 1, 2, world, &phi, &theta, imgcrd, pixcrd, &status) != 0 || status != 0) return std::nullopt;
  return FitsPixel{pixcrd[0], pixcrd[1]};
}

std::optional<DiskInPixels> SolarCoordinates::Disk() const {
  const std::optional<double> side = SquarePixelArcsec();
  const std::optional<FitsPixel> centre = HelioprojectiveToPixel({0, 0});
  if (!side || !centre || !solarRadiusArcsec_) return std::nullopt;
  // A radius of 960 arcsec with pixels of 0.6 arcsec gives 1600 pixels.
  return DiskInPixels{*centre, *solarRadiusArcsec_ / *side};
}

std::optional<HeliocentricPoint> SolarCoordinates::PixelToSphere(const FitsPixel& pixel) const {
  std::optional<HeliocentricPoint> point;
  PixelsToSphere({&pixel, 1}, {&point, 1});
  return point;
}

void SolarCoordinates::PixelsToSphere(std::span<const FitsPixel> pixels,
                                      std::span<std::optional<HeliocentricPoint>> points) const {
  // Clearing first means that each early return, and each pixel skipped below, leaves an empty
  // point and not a caller's old value.
  for (std::optional<HeliocentricPoint>& point : points) point.reset();
  if (!wcs_ || !observerDistance_ || pixels.empty()) return;
  // One call of WCSLIB for all of them: it sets up its work for each call.
  const std::size_t n = pixels.size();
  std::vector<double> pixcrd(2 * n), imgcrd(2 * n), phi(n), theta(n), world(2 * n);
  std::vector<int> status(n);
  // WCSLIB takes the coordinates interleaved, x and y of one pixel after the other, and returns
  // the world pairs in the same layout.
  for (std::size_t k = 0; k < n; ++k) pixcrd[2 * k] = pixels[k].x, pixcrd[2 * k + 1] = pixels[k].y;
  // WCSERR_BAD_PIX says only that some of them have no world coordinates: their status says which.
  const int failed = wcsp2s(wcs_.get(), static_cast<int>(n), 2, pixcrd.data(), imgcrd.data(), phi.data(), theta.data(),
                            world.data(), status.data());
  if (failed != 0 && failed != WCSERR_BAD_PIX) return;
  for (std::size_t k = 0; k < n; ++k) {
    if (status[k] != 0) continue;
    const double tx = Centred(world[2 * k + longitudeAxis_]) * kArcsecPerDegree * kArcsec;
    const double ty = world[2 * k + latitudeAxis_] * kArcsecPerDegree * kArcsec;
    // The three components form a vector of length 1 along the line of sight, at (0, 0, 1) for the
    // disk centre.
    points[k] = SphereCrossing(std::cos(ty) * std::sin(tx), std::sin(ty), std::cos(ty) * std::cos(tx),
                               *observerDistance_, solarRadius_);
  }
}

std::optional<Heliographic> SolarCoordinates::PixelToHeliographic(const FitsPixel& pixel) const {
  const std::optional<HeliocentricPoint> point = PixelToSphere(pixel);
  if (!point) return std::nullopt;
  const double x = point->x, y = point->y, z = point->z;
  const double b0 = observerLatitude_ * kDegree;
  const double r = std::sqrt(x * x + y * y + z * z);
  // Undoes the tilt of the observer's latitude b0 about the x axis. For the disk centre, x = y = 0
  // and z = r, so the latitude comes out as b0 and the longitude as the observer's own.
  const double latitude = std::asin((y * std::cos(b0) + z * std::sin(b0)) / r) / kDegree;
  const double longitude = Centred(observerLongitude_ + std::atan2(x, z * std::cos(b0) - y * std::sin(b0)) / kDegree);
  return Heliographic{longitude, latitude, z / solarRadius_};
}

std::optional<Helioprojective> SolarCoordinates::HeliographicToHelioprojective(double longitude,
                                                                               double latitude) const {
  if (!observerDistance_) return std::nullopt;
  const double observer = *observerDistance_, radius = solarRadius_;
  const double b0 = observerLatitude_ * kDegree, lon = (longitude - observerLongitude_) * kDegree, lat = latitude * kDegree;
  // Heliocentric Cartesian coordinates: x to solar west, y north, z towards the observer.
  const double x = radius * std::cos(lat) * std::sin(lon);
  // The same tilt by b0 as in PixelToHeliographic, applied the other way round, so the signs of
  // both must change together.
  const double y = radius * (std::sin(lat) * std::cos(b0) - std::cos(lat) * std::cos(lon) * std::sin(b0));
  const double z = radius * (std::sin(lat) * std::sin(b0) + std::cos(lat) * std::cos(lon) * std::cos(b0));
  // Seen from the observer only where the surface faces it: beyond the tangent plane's circle.
  if (z * observer <= radius * radius) return std::nullopt;
  // Positive for a point that passed the test above: there the observer is farther out than radius
  // * radius / z, which is at least z.
  const double along = observer - z;
  return Helioprojective{std::atan2(x, along) / kArcsec, std::atan2(y, std::hypot(x, along)) / kArcsec};
}

std::optional<double> SolarCoordinates::AngleFromDiskCentre(const FitsPixel& pixel) const {
  const std::optional<Heliographic> point = PixelToHeliographic(pixel);
  if (!point) return std::nullopt;
  // Rounding can push mu slightly past 1 at disk centre, where acos would give NaN.
  return std::acos(std::clamp(point->mu, -1.0, 1.0)) / kDegree;
}

std::optional<FitsPixelBox> SolarCoordinates::PixelBoxOfArcsec(const Helioprojective& corner1,
                                                               const Helioprojective& corner2) const {
  std::optional<FitsPixelBox> box;
  // All four corners are needed because a rotated image can have its extremes at any of them, not
  // just at the two given.
  for (const Helioprojective corner : {corner1, Helioprojective{corner2.x, corner1.y}, Helioprojective{corner1.x, corner2.y}, corner2}) {
    const std::optional<FitsPixel> at = HelioprojectiveToPixel(corner);
    // The limit of 1e9 keeps the conversion to int below within range.
    if (!at || !std::isfinite(at->x) || !std::isfinite(at->y) || std::fabs(at->x) > 1e9 || std::fabs(at->y) > 1e9)
      return std::nullopt;
    // floor(v + 0.5) takes halves up for negative values too: 10.5 gives 11 and -0.5 gives 0,
    // where std::round would give -1.
    const int x = static_cast<int>(std::floor(at->x + 0.5)), y = static_cast<int>(std::floor(at->y + 0.5));
    if (!box) box = FitsPixelBox{x, y, x, y};
    box->x1 = std::min(box->x1, x), box->x2 = std::max(box->x2, x);
    box->y1 = std::min(box->y1, y), box->y2 = std::max(box->y2, y);
  }
  return box;
}
