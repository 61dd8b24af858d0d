#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/sample_view.h"
#include "image/grey_mapping.h"
#include "image/plane_statistics.h"
#include "measure/sample_values.h"

// A BLANK that a sample of the plane's type cannot hold marks no pixel, in the statistics, the
// grey levels and the physical values alike; one that it can hold marks exactly its pixels.
TEST(BlankSampleTest, TheStatisticsTheLevelsAndTheValuesAgreeOnWhichPixelsAreBlank) {
  // 70000 is 4464 in 16 bits: a blank cut to the type would take the first pixel for blank.
  const std::vector<std::int16_t> samples = {4464, 10, 20, -5, 4464, 300};
  const struct {
    int line;
    std::int64_t blank;
    std::int64_t blanks;
  } cases[] = {{__LINE__, 70000, 0}, {__LINE__, 4464, 2}, {__LINE__, -70000, 0}, {__LINE__, 99, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const SampleView view{reinterpret_cast<const std::byte*>(samples.data()), SampleType::I16, 6, 1, 12, 2, false,
                          1, 0, c.blank};
    EXPECT_EQ(StatisticsOf(view).undefined, c.blanks);
    const PlaneLevels levels(view, GreyMapping{});
    EXPECT_EQ(levels.Undefined(), c.blanks);
    std::vector<std::uint8_t> grey(6);
    levels.MapRow(0, grey.data());
    std::vector<double> values(6);
    measure::ReadPhysicalValues(view, 0, 0, 6, values.data());
    for (int k = 0; k < 6; ++k) {
      const bool blank = samples[k] == c.blank;
      EXPECT_EQ(std::isnan(values[k]), blank) << k;
      // Where any pixel is undefined, level 0 is theirs alone.
      if (c.blanks > 0) {
        EXPECT_EQ(grey[k] == 0, blank) << k;
      }
    }
  }
}
