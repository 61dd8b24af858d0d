#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "image/fits/fits_cards.h"
#include "image/gnomonic_projection.h"
#include "image/sphere_crossing.h"

struct wcsprm;

// Where, when and with what a solar image was taken, from its FITS header: the helioprojective
// world coordinates of its pixels through WCSLIB (CRPIX, CRVAL, CDELT, CUNIT with PC, CD or
// CROTA2), the disk's place and size, heliographic positions and mu, and the observation's own
// keywords. Whatever the header lacks is empty.
//
// Pixel coordinates here are FITS pixel coordinates: x along the columns and y along the rows,
// both from 1 at the centre of the first pixel, the file's first row (y = 1) at the bottom. An
// image plane held with row 0 at the top puts the FITS pixel (x, y) at column x - 1 and row
// height - y (FitsToPlane); the program's regions count rows from 1 at the top, so region row
// r is y = height - r + 1.

struct FitsPixel {
  double x = 0, y = 0;
};

// A position in an image plane held with row 0 at the top: 0-based column and row, pixel
// centres at whole numbers.
struct PlanePosition {
  double column = 0, row = 0;
};

inline PlanePosition FitsToPlane(const FitsPixel& pixel, int height) { return {pixel.x - 1, height - pixel.y}; }
inline FitsPixel PlaneToFits(const PlanePosition& position, int height) {
  return {position.column + 1, height - position.row};
}

// Helioprojective longitude and latitude (Tx, Ty) in arcsec, as seen by the observer.
struct Helioprojective {
  double x = 0, y = 0;
};

// Heliographic Stonyhurst longitude and latitude in degrees, and mu = z / RSUN_REF, the cosine
// of the heliocentric angle, of the point of the solar sphere a pixel sees (z in heliocentric
// Cartesian coordinates, towards the observer).
struct Heliographic {
  double longitude = 0, latitude = 0;
  double mu = 0;
};

// The solar disk's centre in FITS pixel coordinates and its radius in pixels.
struct DiskInPixels {
  FitsPixel centre;
  double radius = 0;
};

// A rectangle of whole FITS pixels, x1 <= x2 and y1 <= y2.
struct FitsPixelBox {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The solar radius RSUN_REF takes when a header has none, in metres (the IAU nominal radius).
inline constexpr double kNominalSolarRadius = 695700000.0;

class SolarCoordinates {
 public:
  // Parses a checked header (fits_cards.h), so that WCSLIB reads only the cards written again.
  // A header without helioprojective world coordinates (two celestial axes, HPLN and HPLT)
  // gives only its keywords.
  explicit SolarCoordinates(const CheckedFitsHeader& header);
  ~SolarCoordinates();
  SolarCoordinates(SolarCoordinates&&) noexcept;
  SolarCoordinates& operator=(SolarCoordinates&&) noexcept;

  // DATE-OBS, else T_OBS; TELESCOP, INSTRUME, WAVELNTH and BUNIT; each as written.
  const std::optional<std::string>& DateObs() const { return dateObs_; }
  const std::optional<std::string>& Telescope() const { return telescope_; }
  const std::optional<std::string>& Instrument() const { return instrument_; }
  const std::optional<std::string>& Wavelength() const { return wavelength_; }
  const std::optional<std::string>& Bunit() const { return bunit_; }

  // The observer's distance from the Sun's centre (DSUN_OBS) in metres, and the solar radius
  // of the heliographic positions (RSUN_REF, else kNominalSolarRadius).
  const std::optional<double>& ObserverDistance() const { return observerDistance_; }
  double SolarRadius() const { return solarRadius_; }

  bool HasWorldCoordinates() const { return wcs_ != nullptr; }
  // The frame's own gnomonic projection where its world coordinates are a linear TAN, else null.
  const GnomonicProjection* Gnomonic() const { return gnomonic_ ? &*gnomonic_ : nullptr; }

  // The size of a pixel in arcsec along the columns (cdelt1) and along the rows (cdelt2): the
  // length of one pixel step in helioprojective coordinates at the reference pixel, always
  // positive, whatever CDELT, PC, CD or CROTA2 say.
  std::optional<double> Cdelt1Arcsec() const;
  std::optional<double> Cdelt2Arcsec() const;

  // A raster (a box side in pixels) in arcsec and in megametres at the observer's distance
  // (r_arcsec DSUN_OBS pi / 648000 / 1e6); empty unless the pixels are square (their two sides
  // and the angle between them equal to 1 part in 1000), as a box is then a square on the sky.
  std::optional<double> RasterArcsec(double rasterPixels) const;
  std::optional<double> RasterMegametres(double rasterPixels) const;

  std::optional<Helioprojective> PixelToHelioprojective(const FitsPixel& pixel) const;
  // The pixel position of a helioprojective point, as astropy's world_to_pixel gives it (plus
  // one: FITS pixels count from 1); empty when the projection has none.
  std::optional<FitsPixel> HelioprojectiveToPixel(const Helioprojective& point) const;

  // The disk from the world coordinates: the centre where (Tx, Ty) = (0, 0), the radius from
  // RSUN_OBS (arcsec), else from asin(RSUN_REF / DSUN_OBS); empty without square pixels.
  std::optional<DiskInPixels> Disk() const;

  // The point of the sphere of radius SolarRadius() nearest the observer along the pixel's line
  // of sight, the observer at DSUN_OBS, latitude HGLT_OBS (else CRLT_OBS, else 0) and Stonyhurst
  // longitude HGLN_OBS, else CRLN_OBS less L0 at DATE-OBS as sunpy turns Carrington into
  // Stonyhurst longitudes (StonyhurstLongitudeOfCarrington), else 0; of an SDO frame (TELESCOP
  // SDO/...) with HAEX/HAEY/HAEZ_OBS, as sunpy takes it, the longitude and latitude of that
  // position (StonyhurstOfEcliptic). Empty off the disk or without DSUN_OBS.
  std::optional<Heliographic> PixelToHeliographic(const FitsPixel& pixel) const;
  // That point itself, in heliocentric Cartesian coordinates: the perspective geometry of
  // sunpy's Heliocentric frame.
  std::optional<HeliocentricPoint> PixelToSphere(const FitsPixel& pixel) const;
  // PixelToSphere of each pixel, into points[k] (as many as the pixels), at the cost of one.
  void PixelsToSphere(std::span<const FitsPixel> pixels, std::span<std::optional<HeliocentricPoint>> points) const;
  // Where the observer sees the point of the sphere of radius SolarRadius() at a Stonyhurst
  // longitude and latitude in degrees (the inverse of PixelToHeliographic's geometry); empty when
  // the point lies on the far side of the Sun, behind the limb, or without DSUN_OBS.
  std::optional<Helioprojective> HeliographicToHelioprojective(double longitude, double latitude) const;
  // The heliocentric angle of that point in degrees (arccos mu): 0 at disk centre, 90 at the limb.
  std::optional<double> AngleFromDiskCentre(const FitsPixel& pixel) const;

  // The whole pixels around the helioprojective rectangle with corners (x1, y1) and (x2, y2)
  // arcsec: the bounding box of its four corners' pixel positions, each rounded to the nearest
  // pixel (halves up); empty when a corner has no pixel position.
  std::optional<FitsPixelBox> PixelBoxOfArcsec(const Helioprojective& corner1, const Helioprojective& corner2) const;

 private:
  struct WcsDeleter {
    void operator()(wcsprm* wcs) const;
  };
  std::unique_ptr<wcsprm, WcsDeleter> wcs_;
  std::optional<GnomonicProjection> gnomonic_;
  int longitudeAxis_ = 0, latitudeAxis_ = 1;

  std::optional<std::string> dateObs_, telescope_, instrument_, wavelength_, bunit_;
  std::optional<double> observerDistance_, solarRadiusArcsec_;
  double solarRadius_ = kNominalSolarRadius;
  double observerLatitude_ = 0, observerLongitude_ = 0;  // degrees

  // The side of a square pixel in arcsec.
  std::optional<double> SquarePixelArcsec() const;

  // From the header's cards as StandardSolarCards gives them.
  SolarCoordinates(const CheckedFitsHeader& cards, int);
};
