// Pure pieces of the log line: level mapping, time of day, line format.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "logging/log_entry.h"
#include "logging/log_levels.h"
#include "logging/log_line.h"

namespace {

// Checks the level mapping, the time of day and the line layout as plain functions, from tables of
// inputs and expected results. No logger, queue or thread takes part, so a row depends on no other
// row.
TEST(LogLevelsTest, LibraryLevelsMapBothWays) {
  // Values between two named levels are accepted: 39 counts as llInfo, like 32. From -8 down
  // everything is quiet, -7 is already panic, and values above 56 stay at llTrace.
  const struct {
    int lib;
    TLogLevel level;
  } toLevel[] = {{-100, llQuiet}, {-16, llQuiet}, {-8, llQuiet}, {-7, llPanic}, {-1, llPanic},
                 {0, llPanic},    {7, llPanic},   {16, llError}, {24, llWarning}, {39, llInfo},
                 {48, llDebug},   {56, llTrace},  {100, llTrace}};
  for (const auto& c : toLevel) EXPECT_EQ(LibLevelToLogLevel(c.lib), c.level) << c.lib;
  EXPECT_EQ(LogLevelToLibLevel(llQuiet), -8);
  EXPECT_EQ(LogLevelToLibLevel(llInfo), 32);
  EXPECT_EQ(LogLevelToLibLevel(llTrace), 56);
}

TEST(LogTimeTest, TimeOfDayHasMillisecondsAndWrapsAtMidnight) {
  // The fraction is the part of the day, so .5 is noon. The last row lies 0.4 ms before midnight
  // and rounds up to a full day, which must print as 00:00:00.000 and not as hour 24.
  const struct {
    double time;
    const char* text;
  } cases[] = {{45000.0, "00:00:00.000"},
               {45000.5, "12:00:00.000"},
               {45000.0 + (13 * 3600 + 4 * 60 + 5.678) / 86400.0, "13:04:05.678"},
               {45000.0 + (86400 - 0.0004) / 86400.0, "00:00:00.000"}};
  for (const auto& c : cases) EXPECT_EQ(FormatTimeOfDay(c.time), c.text) << c.text;
}

TEST(LogLineTest, SegmentsFollowTheEntryAndTheFlags) {
  constexpr uint32_t kMain = 0x1234;
  struct Case {
    uint32_t thread;
    const char* prefix;
    TLogLevel level;
    const char* text;
    int repeats;
    int flags;
    const char* line;
  };
  // The asterisk appears when the entry's thread equals kMain. Flags 3 show the level tag, 1 and 0
  // do not. One repeat adds no suffix, four do. In the last row LF, CR LF and CR each become one
  // CR LF, and a double LF stays two breaks.
  const Case cases[] = {
      {kMain, "", llInfo, "plain", 0, 3, "12:00:00.000 [00001234]* [Info] plain"},
      {0xABCDEF, "[probe @ 0000BEEF] ", llWarning, "from a worker", 0, 3,
       "12:00:00.000 [00ABCDEF] [probe @ 0000BEEF] [Warning] from a worker"},
      {kMain, "", llError, "no tag", 0, 1, "12:00:00.000 [00001234]* no tag"},
      {kMain, "", llInfo, "once more", 1, 3, "12:00:00.000 [00001234]* [Info] once more"},
      {kMain, "", llInfo, "often", 4, 3,
       "12:00:00.000 [00001234]* [Info] often (repeated 4 times)"},
      {kMain, "", llInfo, "a\nb\r\nc\rd\n\ne", 0, 0,
       "12:00:00.000 [00001234]* a\r\nb\r\nc\r\nd\r\n\r\ne"},
  };
  for (const Case& c : cases) {
    TLogEntry entry;
    entry.Time = 45000.5;
    entry.ThreadID = c.thread;
    std::strcpy(entry.Prefix, c.prefix);
    entry.Level = c.level;
    std::strcpy(entry.Text, c.text);
    entry.RepeatCount = c.repeats;
    EXPECT_EQ(FormatLogLine(entry, c.flags, kMain), c.line);
  }
}

}  // namespace
