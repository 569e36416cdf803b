// The two ways of putting pictures on screen show the same thing: the
// picture converted and scaled once by the player (the way it takes on a
// software rasteriser) against the picture the renderer converts and scales
// itself, screenshot against screenshot, on the colour clip and on a sharp
// test pattern at its own size and scaled up.

#include <cstdlib>
#include <string>

#include "tests/sdlout/window_rig.h"
#include "tests/support/log_capture.h"

namespace {

// 2 s of ffmpeg's test picture (colour bars, thin lines, digits) at
// 320 x 180, coded without loss.
std::string SharpPattern() {
  return MakeMedia("sharp_pattern_320x180.mkv",
                   "-f lavfi -i testsrc=size=320x180:rate=10:duration=2 -c:v libx264 "
                   "-preset ultrafast -qp 0 -pix_fmt yuv420p");
}

struct TDifference {
  double Mean = 0;       // mean |a - b| over every channel of every pixel
  double FarShare = 0;   // share of pixels with a channel more than 48 apart
  std::string Worst;     // where the largest difference is
  long long Stray = 0;   // pixels that are background on one side only
};

bool IsBackground(const TRGB& p) { return p.R == 0 && p.G == 0 && p.B == 0; }
bool IsBright(const TRGB& p) { return std::max({p.R, p.G, p.B}) > 128; }

TDifference Compare(const TShot& a, const TShot& b) {
  TDifference d;
  int worst = -1;
  long long sum = 0, far = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      const TRGB p = a.At(x, y), q = b.At(x, y);
      const int dr = std::abs(p.R - q.R), dg = std::abs(p.G - q.G), db = std::abs(p.B - q.B);
      sum += dr + dg + db;
      const int largest = std::max({dr, dg, db});
      far += largest > 48;
      d.Stray += (IsBackground(p) && IsBright(q)) || (IsBright(p) && IsBackground(q));
      if (largest > worst) {
        worst = largest;
        d.Worst = std::to_string(largest) + " at (" + std::to_string(x) + "," +
                  std::to_string(y) + "): " + Describe(p) + " vs " + Describe(q);
      }
    }
  }
  const double pixels = static_cast<double>(a.Width()) * a.Height();
  d.Mean = sum / (3 * pixels);
  d.FarShare = far / pixels;
  return d;
}

class PresentationTest : public SDLWindowTest {
 protected:
  // The first picture of `file`, opened paused in a width x height widget
  // (or, with `popUp`, a pop-up window of that size) with
  // SUITE_SDL_PRESENTATION set to `way`; the log must name the way. A
  // converting pop-up draws into its window's surface.
  TShot PausedShot(const std::string& file, int width, int height, const char* way,
                   bool popUp = false) {
    TScopedEnv presentation("SUITE_SDL_PRESENTATION", way);
    TLogCapture log;
    player_ = std::make_unique<TRIZovedi>();
    player_->SetAudioDriver("dummy");
    TVideoWindow window(1, width, height);
    if (popUp) {
      Player().SetScreenWidth(width);
      Player().SetScreenHeight(height);
      EXPECT_TRUE(Player().Open(file, 0, true)) << Player().LastErrorMessage();
    } else {
      PlayIn(window, file, 0, true);
    }
    EXPECT_TRUE(WaitUntil([&] { return Player().PlayState() == psPause; }));
    const bool converted = std::string(way) == "converted";
    // An adopted window gets a shared-memory image of its own.
    const std::string expected =
        !converted ? "Picture presentation: scaled by the renderer"
        : popUp    ? "Picture presentation: converted to the display size into the window's surface"
                   : "Picture presentation: converted to the display size into a shared-memory "
                     "image of the adopted window";
    // A pop-up makes its renderer for the first picture, logged a little
    // later.
    EXPECT_TRUE(WaitUntil([&] { return log.Contains(llInfo, expected); })) << way;
    // What the renderer presented reaches the X server a little later (much
    // later under the sanitizers); a new pop-up shows it once it is mapped
    // and exposed. A pop-up's window becomes the screen handle only after
    // the renderer named the way, so the handle is read again each time.
    const auto handleNow = [&] { return popUp ? Player().ScreenHandle() : window.Widget().Handle(); };
    uintptr_t handle = 0;
    TShot shot;
    EXPECT_TRUE(WaitUntil([&] {
      handle = handleNow();
      shot = Grab(handle);
      for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
          if (IsBright(shot.At(x, y))) return true;
      return false;
    })) << way << ": the picture did not reach the window";
    Settle(200);
    shot = Grab(handle);
    Player().Stop(true);
    // The widget outlives this player: it must not report to it any more.
    window.Widget().SetPlayer(nullptr);
    player_.reset();
    return shot;
  }
};

TEST_F(PresentationTest, ConvertedPicturesMatchTheRenderersOwn) {
  if (std::getenv("SUITE_SDL_PRESENTATION")) GTEST_SKIP() << "compares both ways itself";
  struct TCase {
    const char* Name;
    std::string File;
    int Width, Height;
    double MeanLimit, FarLimit;
    bool PopUp = false;
  };
  // The widget's window is adopted: converted pictures go into a
  // shared-memory image of it, the renderer's own through OpenGL.
  const TCase cases[] = {
      // Scaled down into a letterboxed rectangle.
      {"colour clip", ColourClip(1920, 1080, 10), 800, 600, 1.0, 0.0005},
      // At its own size: no filtering on either way.
      {"sharp pattern 1:1", SharpPattern(), 320, 180, 1.0, 0.0005},
      // Twice its size: the two bilinear filters differ only at edges.
      {"sharp pattern 2x", SharpPattern(), 640, 360, 2.5, 0.015},
      // As wide as the window, its width no multiple of 16: the scaler's
      // stores past the row land in the image's wider rows.
      {"colour clip 804 wide", ColourClip(1920, 1080, 10), 804, 600, 1.0, 0.0005},
      // Pop-ups: converted straight into the window's surface, letterboxed
      // and pillarboxed (the picture starts inside a row).
      {"pop-up colour clip", ColourClip(1920, 1080, 10), 800, 600, 1.0, 0.0005, true},
      {"pop-up sharp pattern pillarboxed", SharpPattern(), 800, 300, 2.5, 0.015, true},
      // A picture as wide as the window, its width no multiple of 16: the
      // scaler's stores would leave the row, so a texture takes it.
      {"pop-up colour clip 804 wide", ColourClip(1920, 1080, 10), 804, 600, 1.0, 0.0005, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TShot converted = PausedShot(c.File, c.Width, c.Height, "converted", c.PopUp);
    const TShot scaled = PausedShot(c.File, c.Width, c.Height, "scaled", c.PopUp);
    ASSERT_FALSE(converted.Empty());
    ASSERT_FALSE(scaled.Empty());
    ASSERT_EQ(converted.Width(), scaled.Width());
    ASSERT_EQ(converted.Height(), scaled.Height());
    // Not a blank screen on both sides.
    EXPECT_NE(ColourIndex(converted.At(c.Width / 2, c.Height / 2)), -1);
    const TDifference d = Compare(converted, scaled);
    EXPECT_LE(d.Mean, c.MeanLimit) << d.Worst;
    EXPECT_LE(d.FarShare, c.FarLimit) << d.Worst;
    // The picture covers the same rectangle: nothing drawn beside it.
    EXPECT_EQ(d.Stray, 0) << d.Worst;
    std::printf("%s: mean difference %.2f, share of pixels more than 48 apart %.4f, largest %s\n",
                c.Name, d.Mean, d.FarShare, d.Worst.c_str());
  }
}

}  // namespace
