// The picture in an adopted window: what is on screen at each second of a
// clip whose colour changes every second, and where the picture goes for
// each AspectRatio setting.

#include <string>

#include "tests/sdlout/window_rig.h"

// A 1920 x 1080 picture in an 800 x 600 window goes to (0, 76), 800 x 448;
// whenever the picture on screen belongs to second N, the window shows
// colour N there and the background above and below.
TEST_F(SDLWindowTest, EachSecondShowsItsColourInsideTheDisplayRectangle) {
  TVideoWindow window(1, 800, 600);
  // Every picture is shown, late or not: a machine too slow for 1080p (a
  // sanitizer build) would otherwise drop whole seconds of them.
  Player().SetFrameDrop(0);
  // Opened paused, so the renderer is warm when the clock starts at 0.
  PlayIn(window, ColourClip(1920, 1080, 10), 0, true);
  const uintptr_t handle = window.Widget().Handle();
  const TRect expected{0, 76, 800, 524};
  ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psPause; }));
  Player().TogglePause();

  // Each second is checked on one of its pictures held on screen: the
  // playback pauses whenever the picture on screen belongs to a second not
  // yet seen, until a screenshot shows that picture's colour (the X server
  // may show a presented picture a little later than the player reports it,
  // and a slow machine takes screenshots seldom). A second whose every held
  // picture shows something else is the fault.
  bool seen[4] = {false, false, false, false};
  std::string mismatches[4], samples;
  const auto allSeen = [&] { return seen[0] && seen[1] && seen[2] && seen[3]; };
  WaitUntil([&] {
    const int64_t pts = DisplayedPts();
    if (pts < 0 || pts / 1000000 >= 4 || seen[pts / 1000000]) return allSeen();
    Player().TogglePause();
    // The picture on screen once the pause has taken hold.
    int64_t held = DisplayedPts();
    for (int i = 0; i < 100; ++i) {
      Settle(20);
      const int64_t now = DisplayedPts();
      if (now == held && Player().PlayState() == psPause) break;
      held = now;
    }
    if (samples.size() < 200) samples += std::to_string(held / 1000) + " ";
    const int second = static_cast<int>(held / 1000000);
    if (held >= 0 && second < 4) {
      const TShot shot =
          WaitForShot(handle, [&](const TShot& s) { return PictureFills(s, expected, second); }, 3000);
      if (!shot.Empty() && PictureFills(shot, expected, second))
        seen[second] = true;
      else if (!shot.Empty())
        mismatches[second] += Describe(shot.At(400, 300)) + " at the centre, " +
                              Describe(shot.At(400, 70)) + " above; ";
    }
    Player().TogglePause();
    return allSeen();
  });
  for (int second = 0; second < 4; ++second)
    EXPECT_TRUE(seen[second]) << "second " << second << " showed: " << mismatches[second]
                              << "pictures held (ms): " << samples;
  EXPECT_TRUE(SameRect(Player().DisplayRect(), expected)) << Describe(Player().DisplayRect());
}

// Each AspectRatio setting, applied to a paused picture (the redisplay
// command redraws it): the display rectangle and the pixels agree.
TEST_F(SDLWindowTest, AspectRatioPlacesThePicture) {
  struct TCase {
    float aspect;
    int width, height;
    TRect expected;
  };
  const TCase cases[] = {
      {0.0f, 800, 600, {0, 76, 800, 524}},         // the picture's own 16:9
      {-1.0f, 800, 600, {0, 0, 800, 600}},         // fill the area
      {4.0f / 3.0f, 800, 600, {0, 0, 800, 600}},   // forced 4:3
      {4.0f / 3.0f, 1000, 600, {100, 0, 900, 600}},
      {0.0f, 1000, 600, {0, 19, 1000, 581}},
  };
  TVideoWindow window(1, 800, 600);
  PlayIn(window, ColourClip(1920, 1080, 10), 0, true);
  const uintptr_t handle = window.Widget().Handle();
  for (const TCase& c : cases) {
    SCOPED_TRACE("AspectRatio " + std::to_string(c.aspect) + " in " + std::to_string(c.width) +
                 "x" + std::to_string(c.height));
    ASSERT_TRUE(window.ResizeWidgets(c.width, c.height));
    Player().SetAspectRatio(c.aspect);
    ASSERT_TRUE(WaitUntil([&] { return SameRect(Player().DisplayRect(), c.expected); }))
        << Describe(Player().DisplayRect());
    const TShot shot = WaitForShot(handle, [&](const TShot& s) {
      return s.Width() == c.width && PictureFills(s, c.expected, 0);
    });
    EXPECT_TRUE(PictureFills(shot, c.expected, 0))
        << "centre " << Describe(shot.At(c.width / 2, c.height / 2));
  }
}

// Window rectangles map to picture pixels through the display rectangle,
// whatever corner order they come in.
TEST_F(SDLWindowTest, ScreenRectToVideoRectMapsThroughTheDisplayRectangle) {
  TVideoWindow window(1, 800, 600);
  TRect none{1, 2, 3, 4};
  Player().ScreenRectToVideoRect(TRect{0, 0, 10, 10}, none);
  EXPECT_TRUE(SameRect(none, TRect{})) << "without playback";

  PlayIn(window, ColourClip(1920, 1080, 10), 0, true);
  ASSERT_TRUE(WaitUntil([&] { return SameRect(Player().DisplayRect(), {0, 76, 800, 524}); }));
  struct TCase {
    TRect window, picture;
  };
  const TCase cases[] = {
      {{400, 300, 0, 75}, {0, 0, 960, 540}},
      {{0, 0, 800, 600}, {0, 0, 1920, 1080}},
      {{800, 524, 400, 300}, {960, 540, 1920, 1080}},
  };
  for (const TCase& c : cases) {
    TRect out;
    Player().ScreenRectToVideoRect(c.window, out);
    EXPECT_TRUE(SameRect(out, c.picture)) << Describe(c.window) << " gave " << Describe(out);
  }
}
