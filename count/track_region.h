#pragma once

#include <optional>
#include <string>

#include "count/count_source.h"
#include "image/observation_time.h"
#include "image/solar_rotation.h"
#include "measure/box_counter.h"
#include "platform/outcome.h"

// A region that follows a point of the solar surface through a series: given once as a
// Stonyhurst position at a time, carried by the differential rotation to each frame's time and
// projected through the frame's world coordinates, the box of a size around it.

// How the box's size is given: in arcsec on the sky, in pixels, or in heliographic degrees (a
// patch fixed on the sphere, whose projection shrinks towards the limb as the region does).
enum class TrackSizeUnit { Arcsec, Pixels, Degrees };

struct TrackRequest {
  StonyhurstPoint centre;  // at `time`
  ObservationTime time;
  std::string timeText;    // as given
  TrackSizeUnit unit = TrackSizeUnit::Arcsec;
  double width = 0, height = 0;
  // Re-centre the box once on the centroid of the first window's selection inside it.
  bool follow = false;
  RotationModel model = RotationModel::Howard;
};

// What a tracked region was, for the rows: the carried centre at the frame's time and the shift
// of the follow step in pixels (x to the right, y as the region's rows count).
struct TrackedCentre {
  StonyhurstPoint carried;
  int dx = 0, dy = 0;
};

struct TrackedPlace {
  measure::Region region;  // in the source's numbering, within the image
  TrackedCentre centre;
};

// The tracked centre at a Stonyhurst longitude and latitude (degrees) at an ISO 8601 UTC time.
Outcome<TrackRequest> TrackCentreAt(double longitude, double latitude, const std::string& time);

// "LON,LAT@TIME" (Stonyhurst degrees, an ISO 8601 UTC time); fails with what is wrong.
Outcome<void> ReadTrackCentre(const std::string& text, TrackRequest* track);

// The box around the tracked centre in this frame, cut to the image. Fails for a frame without
// a time (DATE-OBS, else T_OBS) or without world coordinates and DSUN_OBS, for a centre carried
// behind the limb, and for a box that lies wholly outside the image.
Outcome<TrackedPlace> TrackedRegion(const TrackRequest& track, const CountSource& source);

// The place moved by the whole-pixel shift that brings its box's centre nearest `centroid` (in
// the source's numbering), each side's shift at most a quarter of the box's side, and cut to the
// image again.
TrackedPlace FollowedPlace(const TrackedPlace& place, const FitsPixel& centroid, const CountSource& source);
