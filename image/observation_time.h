#pragma once

#include <string>
#include <string_view>

#include "platform/outcome.h"

// A moment of observation, as a two-part Julian date in Terrestrial Time (TT), the scale in
// which the Sun's rotation and the Earth's orbit run evenly.
struct ObservationTime {
  double day = 0;       // tt1 + tt2 is the Julian date (TT)
  double fraction = 0;
};

// A UTC time as FITS headers (DATE-OBS) and users write it in ISO 8601:
// YYYY-MM-DD[Thh:mm[:ss[.sss]]] with an optional trailing Z, 'T' or a space between date and
// time. Leap seconds are taken from ERFA's table, as astropy takes them.
Outcome<ObservationTime> UtcTimeOf(std::string_view text);

// The days from `from` to `to` (negative when `to` is earlier).
double DaysBetween(const ObservationTime& from, const ObservationTime& to);
