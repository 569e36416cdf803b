/*
 * Tables of inputs and exact results pin down three time helpers. FormatTimestamp turns
 * microseconds into clock text, FrameIntervalOf turns a frame rate into microseconds per frame,
 * and FormatStreamTime does the clock text for a timestamp counted in a stream's time base. The
 * first two run without the media libraries; the third uses the fixture that loads them.
 */
#include "ffhelpers/time_format.h"

#include <gtest/gtest.h>

#include "media_test_support.h"

namespace {

// Five milliseconds are added and the rest is cut off, so 994999 becomes 999999 and shows .999,
// while 995000 reaches the next full second. Hours are not wrapped at 24 or at two digits.
TEST(FormatTimestamp, SplitsFiveMillisecondsAhead) {
  struct Case {
    int64_t us;
    const char* expected;
  };
  const Case cases[] = {
      {0, "00:00:00.005"},
      {3723456000, "01:02:03.461"},
      {AV_NOPTS_VALUE, "N/A"},
      {994999, "00:00:00.999"},
      {995000, "00:00:01.000"},
      {59995000, "00:01:00.000"},
      {360000000000, "100:00:00.005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.us);
    EXPECT_EQ(FormatTimestamp(c.us), c.expected);
  }
}

// The fraction is dropped: 30000/1001 gives 33366.67, expected as 33366. A zero in either part of
// the rate yields 40000, the interval of 25 fps.
TEST(FrameIntervalOf, MicrosecondsPerFrame) {
  struct Case {
    AVRational rate;
    int64_t expected;
  };
  const Case cases[] = {
      {{25, 1}, 40000},   {{30000, 1001}, 33366}, {{0, 1}, 40000},
      {{25, 0}, 40000},   {{0, 0}, 40000},        {{60, 1}, 16666},
      {{1, 2}, 2000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate.num << "/" << c.rate.den);
    EXPECT_EQ(FrameIntervalOf(c.rate), c.expected);
  }
}

using FormatStreamTimeTest = LibrariesTest;

// The five milliseconds apply after rescaling: 30 ticks of 1001/30000 are 1.001 s, shown as 1.006.
TEST_F(FormatStreamTimeTest, RescalesToMicroseconds) {
  struct Case {
    AVRational timeBase;
    int64_t ts;
    const char* expected;
  };
  const Case cases[] = {
      {{1, 90000}, 90000, "00:00:01.005"},
      {{1, 1000000}, 0, "00:00:00.005"},
      {{1, 1000}, 1500, "00:00:01.505"},
      {{1001, 30000}, 30, "00:00:01.006"},
      {{1, 90000}, AV_NOPTS_VALUE, "N/A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ts);
    EXPECT_EQ(FormatStreamTime(c.timeBase, c.ts), c.expected);
  }
}

}  // namespace
