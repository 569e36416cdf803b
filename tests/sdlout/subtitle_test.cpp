// Bitmap (DVD) subtitles drawn over the picture during their display time
// only.

#include <string>

#include "tests/sdlout/window_rig.h"
#include "tests/support/subtitle_clip.h"

using namespace subtitle_clip;

// The box appears inside the picture between 1 s and 2 s and is gone
// before and after; the picture around it stays blue.
TEST_F(SDLWindowTest, BitmapSubtitleShowsDuringItsDisplayTime) {
  TVideoWindow window(1, kWidth, kHeight);
  PlayIn(window, SubtitleClip());
  ASSERT_GE(Player().SubtitleStreamIndex(), 0);
  const uintptr_t handle = window.Widget().Handle();
  const int boxX = kBoxX + kBoxW / 2, boxY = kBoxY + kBoxH / 2;

  // Phases: before, during, after the subtitle's time (µs of the picture
  // on screen, away from the edges).
  struct TPhase {
    int64_t from, to;
    bool box;
  };
  const TPhase phases[] = {{200000, 800000, false},
                           {1200000, 1800000, true},
                           {2400000, 3600000, false}};
  bool seen[3] = {false, false, false};
  std::string mismatches;
  WaitUntil([&] {
    const int64_t before = DisplayedPts();
    const TShot shot = Grab(handle);
    const int64_t after = DisplayedPts();
    for (int i = 0; i < 3; ++i) {
      if (shot.Empty() || before < phases[i].from || after >= phases[i].to) continue;
      const TRGB box = shot.At(boxX, boxY);
      const bool white = Near(box, TRGB{255, 255, 255});
      if (white != phases[i].box || !Near(shot.At(40, 40), kBlue))
        mismatches += "at " + std::to_string(before) + " µs the box shows " + Describe(box) +
                      " and the picture " + Describe(shot.At(40, 40)) + "; ";
      seen[i] = true;
    }
    return seen[0] && seen[1] && seen[2];
  });
  EXPECT_EQ(mismatches, "");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(seen[i]) << "phase " << i;
}
