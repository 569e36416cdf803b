// Exact seeks and the step back on the SDL player, as the screen shows
// them: the frame number the counter clip draws (frame_counter.h), read
// from a screenshot of the video widget, is the target's picture.

#include <cstdint>
#include <string>

#include "tests/sdlout/window_rig.h"
#include "tests/support/frame_counter.h"

namespace {

// The frame number on the screen: the 160 x 96 picture fills the
// 320 x 192 widget (same shape), so each picture pixel is 2 x 2 there.
int ScreenCounter(const TShot& shot) {
  if (shot.Width() != 2 * kCounterWidth || shot.Height() != 2 * kCounterHeight) return -2;
  return ReadFrameCounter([&](int x, int y) {
    const TRGB c = shot.At(2 * x + 1, 2 * y + 1);
    return (c.R + c.G + c.B) / 3;
  });
}

// Waits until the screen shows `number`; the number last seen.
int WaitForCounter(uintptr_t window, int number) {
  return ScreenCounter(
      WaitForShot(window, [&](const TShot& shot) { return ScreenCounter(shot) == number; }, 10000));
}

}  // namespace

// Paused exact seeks to picture times and between them, then five steps
// back, each shown on the screen. The window stays on the last picture
// shown (nothing after the target comes up while paused).
TEST_F(SDLWindowTest, ExactSeeksAndStepsBackShowThePictureAtTheTarget) {
  TVideoWindow window(1, 2 * kCounterWidth, 2 * kCounterHeight);
  PlayIn(window, CounterClip(kCounterClips[0]), 0, true);
  const uintptr_t handle = window.Widget().Handle();
  for (const int64_t target : {int64_t{5000000}, int64_t{3719999}, int64_t{8123456},
                               int64_t{400000}, int64_t{9960000}}) {
    Player().Seek(target, sfExact, true);
    EXPECT_EQ(WaitForCounter(handle, FrameAt(target)), FrameAt(target)) << "target " << target;
  }
  Player().Seek(CounterPts(111), sfExact, true);
  ASSERT_EQ(WaitForCounter(handle, 111), 111);
  for (int step = 1; step <= 5; ++step) {
    Player().StepToPreviousFrame();
    ASSERT_EQ(WaitForCounter(handle, 111 - step), 111 - step) << "step " << step;
  }
  Settle(200);
  EXPECT_EQ(ScreenCounter(Grab(handle)), 106);
  EXPECT_TRUE(Player().Paused());
}
