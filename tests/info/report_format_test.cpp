// Rates and seconds in the media information report.

#include <gtest/gtest.h>

#include <string>

#include "info/report_format.h"
#include "tests/info/info_media.h"

namespace {

// The value rounded to hundredths decides: 0.0049 rounds to 0 and gets four decimals, 0.006 rounds
// to 1 and shows as 0.01. Whole numbers lose their decimals, and whole thousands are shortened
// with a k, so 12800 stays written out.
TEST(FormatRateTest, PicksTheFormatByTheHundredths) {
  const struct {
    double Value;
    const char* Unit;
    const char* Expected;
  } cases[] = {
      {25, "fps", "25 fps"},
      {30000.0 / 1001, "fps", "29.97 fps"},
      {24000.0 / 1001, "tbr", "23.98 tbr"},
      {90000, "tbn", "90k tbn"},
      {1000, "tbn", "1k tbn"},
      {1000.5, "tbn", "1000.50 tbn"},
      {12800, "tbn", "12800 tbn"},
      {0.001, "fps", "0.0010 fps"},
      {0.0049, "fps", "0.0049 fps"},
      {0.006, "fps", "0.01 fps"},
      {0, "tbc", "0.0000 tbc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatRate(c.Value, c.Unit), c.Expected) << "value " << c.Value;
}

using FormatSecondsTest = InfoLibrariesTest;

// The sign must survive when the whole seconds are zero: -500 ticks of 1/1000 give -0.500000. For
// 180045 ticks of 1/90000 the result is 2.000500. A missing timestamp gives empty text in either
// time base.
TEST_F(FormatSecondsTest, SignSecondsAndSixDecimals) {
  const struct {
    int64_t Ts;
    AVRational TimeBase;
    const char* Expected;
  } cases[] = {
      {-500, {1, 1000}, "-0.500000"},
      {1429089, {1, 1000000}, "1.429089"},
      {-1, {1, 1000000}, "-0.000001"},
      {-2500001, {1, 1000000}, "-2.500001"},
      {180045, {1, 90000}, "2.000500"},
      {0, {1, 90000}, "0.000000"},
      {AV_NOPTS_VALUE, {1, 1000}, ""},
      {AV_NOPTS_VALUE, {1, 1000000}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatSeconds(c.Ts, c.TimeBase), c.Expected) << "timestamp " << c.Ts;
}

}  // namespace
