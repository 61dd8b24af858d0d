#include "count/count_held_source.h"

CountSource HeldCountSource(const SampleView& samples, bool rowsFromBottom, const std::string& header) {
  const Outcome<CheckedFitsHeader> checked = CheckFitsHeaderCards(header);
  CountSource source;
  source.width = samples.width;
  source.height = samples.height;
  source.rowsFromBottom = rowsFromBottom;
  source.coordinates = SolarCoordinates(checked ? *checked : CheckedFitsHeader());
  source.header = header;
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
