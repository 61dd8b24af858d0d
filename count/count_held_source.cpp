#include "count/count_held_source.h"

Outcome<CountSource> HeldCountSource(const SampleView& samples, bool rowsFromBottom, const std::string& header) {
  const Outcome<CheckedFitsHeader> checked = CheckFitsHeaderCards(header);
  if (!checked) return Failure{"the header: " + checked.reason()};
  CountSource source;
  source.width = samples.width;
  source.height = samples.height;
  source.rowsFromBottom = rowsFromBottom;
  source.coordinates = SolarCoordinates(*checked);
  source.heldSamples = samples;
  // Only reals and integers with a blank value can have undefined pixels; counting them finds
  // the range the grey mapping needs on the way. Other samples are left unread until a grey
  // window asks for their range.
  if (IsRealSample(samples.type) || samples.blank) {
    source.statistics = StatisticsOf(samples);
    source.undefined = source.statistics->undefined;
  }
  return source;
}
