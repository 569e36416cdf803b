#include "ffhelpers/display_rotation.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "binding/av_util_slots.h"
#include "media_test_support.h"

namespace {

// What the library logged at warning level or more severe.
std::string gWarnings;

void CaptureWarnings(void*, int level, const char* format, va_list args) {
  if (level > AV_LOG_WARNING) return;
  char line[1024];
  std::vsnprintf(line, sizeof line, format, args);
  gWarnings += line;
}

// A short MP4, and copies of it whose video track carries a display matrix
// made from the "rotate" tag (the MP4 muxer writes it on stream copy). The
// command-line tool of this library version stores the tag's angle as a
// counter-clockwise turn (its own auto-rotation turns a "rotate=90" copy
// counter-clockwise too), so the tag 270 makes a 90 degree clockwise matrix.
std::string RotatedFile(const char* rotate) {
  const std::string plain =
      MakeMedia("plain.mp4", "-f lavfi -i testsrc=size=64x48:rate=25:duration=0.2 -c:v mpeg4");
  if (plain.empty() || rotate == nullptr) return plain;
  return MakeMedia(std::string("rotate") + rotate + ".mp4",
                   "-i '" + plain + "' -c copy -metadata:s:v:0 rotate=" + rotate);
}

class DisplayRotationTest : public LibrariesTest {
 protected:
  void SetUp() override {
    LibrariesTest::SetUp();
    gWarnings.clear();
    slot::av_log_set_callback(CaptureWarnings);
  }
  void TearDown() override { slot::av_log_set_callback(slot::av_log_default_callback); }
};

TEST_F(DisplayRotationTest, ClockwiseDegreesFromTheDisplayMatrix) {
  struct Case {
    const char* rotate;  // nullptr: no display matrix
    double expected;
    bool odd;
  };
  const Case cases[] = {
      {nullptr, 0, false}, {"270", 90, false}, {"-90", 90, false}, {"180", 180, false},
      {"90", 270, false},  {"-45", 45, true},  {"45", 315, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotate ? c.rotate : "none");
    const std::string path = RotatedFile(c.rotate);
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make the test file";
    TestInput input(path);
    ASSERT_NE(input.get(), nullptr);
    gWarnings.clear();
    EXPECT_NEAR(DisplayRotation(input.StreamOf(AVMEDIA_TYPE_VIDEO)), c.expected, 0.01);
    EXPECT_EQ(gWarnings.rfind("Odd rotation angle.\n", 0) == 0, c.odd) << gWarnings;
  }
}

}  // namespace
