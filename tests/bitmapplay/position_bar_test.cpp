// bitmapplay's position bar as the user finds it: a click on it seeks
// there, it draws the played part, and without a duration it shows no
// slider.

#include <string>

#include "tests/bitmapplay/program_rig.h"

namespace {

// 20 s at 320 x 180 (16:9): red, blue from 15 s on; a tone.
std::string RedThenBlueClip() {
  return MakeMedia("bitmapplay_red_then_blue.mkv",
                   "-f lavfi -i \"color=c=red:s=320x180:r=25:d=20,"
                   "drawbox=x=0:y=0:w=iw:h=ih:color=blue:t=fill:enable='gte(t,15)'\" "
                   "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=20 "
                   "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a pcm_s16le");
}

// The same picture as an elementary stream, which has no duration.
std::string NoDurationClip() {
  return MakeMedia("bitmapplay_no_duration.h264",
                   "-f lavfi -i color=c=red:s=320x180:r=25:d=20 "
                   "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -f h264");
}

// Rows of column x of the bar that differ from the window's face colour
// (taken at the bar's top-left corner).
int MarkedRows(const TShot& shot, const TRect& bar, int x) {
  const TRGB face = shot.At(bar.Left + 1, bar.Top + 1);
  int marked = 0;
  for (int y = bar.Top; y < bar.Bottom; ++y) marked += !Near(shot.At(x, y), face, 60);
  return marked;
}

// Runs of rows in the highlight colour (blue) in column x of the bar: the
// groove's filled part is one, the played part drawn under it another.
int HighlightRuns(const TShot& shot, const TRect& bar, int x) {
  int runs = 0;
  bool inRun = false;
  for (int y = bar.Top; y < bar.Bottom; ++y) {
    const TRGB c = shot.At(x, y);
    const bool blue = c.B > 100 && c.B - c.R > 50;
    if (blue && !inRun) ++runs;
    inRun = blue;
  }
  return runs;
}

const TRGB kRed{255, 0, 0};
const TRGB kBlue{0, 0, 255};

}  // namespace

// The program playing `clip`, once Image1's centre shows `colour`; the
// last screenshot taken.
class PositionBarTest : public BitmapPlayWindowTest {
 protected:
  TShot StartShowing(const std::string& clip, const TRGB& colour) {
    window_ = Start({clip});
    if (!window_) return TShot();
    return WaitForShot(window_, [&](const TShot& s) { return Showing(s, colour); });
  }
  bool Showing(const TShot& s, const TRGB& colour) const {
    const TRect image = layout_.Image1;
    return Near(s.At((image.Left + image.Right) / 2, (image.Top + image.Bottom) / 2), colour, 60);
  }

  const TZERiroruLayout layout_ = ZERiroruLayout(kClientWidth, kClientHeight);
  const TRect bar_ = layout_.TrackBar1;
  uintptr_t window_ = 0;
};

// Paused on red, a click at 90 % of the bar shows the blue part (at 18 s),
// and the played part up to there is drawn under the groove.
TEST_F(PositionBarTest, ClickOnThePositionBarSeeksThereAndThePlayedPartShows) {
  TShot shot = StartShowing(RedThenBlueClip(), kRed);
  ASSERT_TRUE(Showing(shot, kRed)) << program_->Stderr();
  const TRect pause = layout_.Buttons[1];
  Click(window_, (pause.Left + pause.Right) / 2, (pause.Top + pause.Bottom) / 2);

  Click(window_, bar_.Left + (bar_.Right - bar_.Left) * 9 / 10, (bar_.Top + bar_.Bottom) / 2);
  shot = WaitForShot(window_, [&](const TShot& s) { return Showing(s, kBlue); });
  EXPECT_TRUE(Showing(shot, kBlue)) << "the click did not seek";

// The played part shows under the groove, apart from the groove's own
  // filled part.
  const int x = bar_.Left + (bar_.Right - bar_.Left) / 2;
  shot = WaitForShot(window_, [&](const TShot& s) { return HighlightRuns(s, bar_, x) >= 2; });
  EXPECT_GE(HighlightRuns(shot, bar_, x), 2) << "no played part under the groove";
}

// Without a duration the bar shows its groove only: no slider anywhere.
TEST_F(PositionBarTest, PositionBarWithoutADurationHasNoSlider) {
  const TShot shot = StartShowing(NoDurationClip(), kRed);
  ASSERT_TRUE(Showing(shot, kRed)) << program_->Stderr();
  // Every column of the groove looks alike: the slider or tick marks would
  // mark more rows in some of them.
  int most = 0, least = 1000;
  for (int x = bar_.Left + 12; x < bar_.Right - 12; ++x) {
    most = std::max(most, MarkedRows(shot, bar_, x));
    least = std::min(least, MarkedRows(shot, bar_, x));
  }
  EXPECT_LE(most - least, 1) << "a slider or ticks on the bar";
}
