// bitmapplay's window, driven from outside on an X server of the test's
// own: the picture in both video images with the right letterboxing, the
// brightened selection, the show-mode cycle on the audio image, the error
// box of a failed library load, and the command line.

#include <filesystem>
#include <string>

#include "tests/bitmapplay/program_rig.h"

namespace {

const TRGB kRed{255, 0, 0};
const TRGB kBlue{0, 0, 255};
const TRGB kGreen{0, 255, 0};
const TRGB kYellow{255, 255, 0};
const TRGB kWhite{255, 255, 255};

// 20 s of one colour at 320 x 180 (16:9) with a 1 kHz tone at half scale.
std::string SolidClip(const std::string& colour) {
  return MakeMedia("bitmapplay_" + colour + ".mkv",
                   "-f lavfi -i color=c=" + colour + ":s=320x180:r=25:d=20 "
                   "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=20 "
                   "-af volume=4 -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p "
                   "-c:a pcm_s16le");
}

// The picture fills r with `colour` and the image's background shows just
// outside r inside `image` (window pixels).
bool Letterboxed(const TShot& shot, const TRect& image, const TRect& r, const TRGB& colour,
                 const TRGB& background) {
  const int midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
  auto is = [&](int x, int y, const TRGB& c) { return Near(shot.At(x, y), c, 50); };
  auto outside = [&](int x, int y) {
    return x < image.Left || y < image.Top || x >= image.Right || y >= image.Bottom ||
           is(x, y, background);
  };
  return is(r.Left + 2, midY, colour) && is(r.Right - 3, midY, colour) &&
         is(midX, r.Top + 2, colour) && is(midX, r.Bottom - 3, colour) &&
         outside(r.Left - 3, midY) && outside(r.Right + 2, midY) && outside(midX, r.Top - 3) &&
         outside(midX, r.Bottom + 2);
}

// Where the picture goes in an image of the layout (window pixels).
TRect PictureIn(const TRect& image) {
  const TRect fit = FitPicture(image.Right - image.Left, image.Bottom - image.Top, 16.0f / 9.0f);
  return Offset(fit, image.Left, image.Top);
}

int LitPixels(const TShot& shot, const TRect& r, bool white) {
  int lit = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const TRGB c = shot.At(x, y);
      lit += white ? Near(c, kWhite, 40) : (c.R + c.G + c.B > 90 && !Near(c, kWhite, 40));
    }
  return lit;
}

}  // namespace

// A tall and a wide window: in Image1 (blue background) and Image2 (green)
// the red picture fills the width and is centred vertically, or fills the
// height and is centred horizontally.
TEST_F(BitmapPlayWindowTest, PictureIsLetterboxedInBothImages) {
  const uintptr_t window = Start({SolidClip("red")});
  ASSERT_NE(window, 0u) << program_->Stderr();
  struct TCase {
    const char* name;
    int width, height;
  };
  for (const TCase& c : {TCase{"tall", 300, 900}, TCase{"wide", 1000, 688}}) {
    SCOPED_TRACE(c.name);
    ResizeWindow(window, c.width, c.height);
    const TZERiroruLayout layout = ZERiroruLayout(c.width, c.height);
    const TRect p1 = PictureIn(layout.Image1), p2 = PictureIn(layout.Image2);
    if (std::string(c.name) == "tall") {
      EXPECT_EQ(p1.Right - p1.Left, layout.Image1.Right - layout.Image1.Left);
      EXPECT_GT(p1.Top, layout.Image1.Top);
    } else {
      EXPECT_EQ(p2.Bottom - p2.Top, layout.Image2.Bottom - layout.Image2.Top);
      EXPECT_GT(p2.Left, layout.Image2.Left);
    }
    const TShot shot = WaitForShot(window, [&](const TShot& s) {
      return s.Width() == c.width && Letterboxed(s, layout.Image1, p1, kRed, kBlue) &&
             Letterboxed(s, layout.Image2, p2, kRed, kGreen);
    });
    EXPECT_TRUE(Letterboxed(shot, layout.Image1, p1, kRed, kBlue))
        << "Image1 at " << p1.Left << "," << p1.Top << " shows "
        << Describe(shot.At((p1.Left + p1.Right) / 2, (p1.Top + p1.Bottom) / 2));
    EXPECT_TRUE(Letterboxed(shot, layout.Image2, p2, kRed, kGreen));
  }
}

// A drag over Image1 brightens that part of the picture in both images on
// the following pictures (the luma of grey rises by 50 inside, not
// outside); a click without a drag then selects nothing and the picture is
// plain again.
TEST_F(BitmapPlayWindowTest, DraggedSelectionIsBrightenedInBothImages) {
  const uintptr_t window = Start({SolidClip("gray")});
  ASSERT_NE(window, 0u) << program_->Stderr();
  const TZERiroruLayout layout = ZERiroruLayout(kClientWidth, kClientHeight);
  const TRect p1 = PictureIn(layout.Image1), p2 = PictureIn(layout.Image2);
  const TShot plain = WaitForShot(window, [&](const TShot& s) {
    return Near(s.At((p1.Left + p1.Right) / 2, (p1.Top + p1.Bottom) / 2), TRGB{128, 128, 128}, 20);
  });
  const int grey = MeanLevel(plain, Offset(TRect{-10, -10, 10, 10}, (p1.Left + p1.Right) / 2,
                                           (p1.Top + p1.Bottom) / 2));
  ASSERT_NEAR(grey, 128, 20);

  // The middle half of the picture in Image1, dragged from corner to corner.
  const int w1 = p1.Right - p1.Left, h1 = p1.Bottom - p1.Top;
  const TRect drag{p1.Left + w1 / 4, p1.Top + h1 / 4, p1.Left + 3 * w1 / 4, p1.Top + 3 * h1 / 4};
  Drag(window, drag.Left, drag.Top, drag.Right, drag.Bottom);

  // The same area of the picture in Image2, shrunk a little against
  // rounding; and a strip outside it.
  auto inside = [](const TRect& p) {
    const int w = p.Right - p.Left, h = p.Bottom - p.Top;
    return TRect{p.Left + w / 4 + 6, p.Top + h / 4 + 6, p.Left + 3 * w / 4 - 6,
                 p.Top + 3 * h / 4 - 6};
  };
  auto outside = [](const TRect& p) {
    return TRect{p.Left + 4, p.Top + 4, p.Left + 20, p.Bottom - 4};
  };
  const TShot bright = WaitForShot(window, [&](const TShot& s) {
    return MeanLevel(s, inside(p1)) > grey + 35 && MeanLevel(s, inside(p2)) > grey + 35;
  });
  EXPECT_NEAR(MeanLevel(bright, inside(p1)), grey + 50, 12);
  EXPECT_NEAR(MeanLevel(bright, inside(p2)), grey + 50, 12);
  EXPECT_NEAR(MeanLevel(bright, outside(p1)), grey, 8);
  EXPECT_NEAR(MeanLevel(bright, outside(p2)), grey, 8);

  // A click in Image2: an empty selection, nothing brightened any more.
  Click(window, (p2.Left + p2.Right) / 2, (p2.Top + p2.Bottom) / 2);
  const TShot again = WaitForShot(window, [&](const TShot& s) {
    return std::abs(MeanLevel(s, inside(p1)) - grey) < 8 &&
           std::abs(MeanLevel(s, inside(p2)) - grey) < 8;
  });
  EXPECT_NEAR(MeanLevel(again, inside(p1)), grey, 8);
  EXPECT_NEAR(MeanLevel(again, inside(p2)), grey, 8);
}

// Double clicks on Image3 step the show mode: waves (the default with
// sound), spectrogram, none, video (neither draws sound: the image stays
// black), then waves again.
TEST_F(BitmapPlayWindowTest, DoubleClicksOnTheAudioImageCycleTheShowMode) {
  const uintptr_t window = Start({SolidClip("red")});
  ASSERT_NE(window, 0u) << program_->Stderr();
  const TZERiroruLayout layout = ZERiroruLayout(kClientWidth, kClientHeight);
  const TRect audio = layout.Image3;
  const int x = (audio.Left + audio.Right) / 2, y = audio.Top + 10;
  auto doubleClick = [&] {
    Click(window, x, y);
    Click(window, x, y);
  };
  auto waves = [&](const TShot& s) { return LitPixels(s, audio, true) > 100; };
  auto spectrum = [&](const TShot& s) {
    return LitPixels(s, audio, false) > 50 && LitPixels(s, audio, true) < 20;
  };
  auto dark = [&](const TShot& s) {
    return LitPixels(s, audio, true) == 0 && LitPixels(s, audio, false) == 0;
  };
  EXPECT_TRUE(waves(WaitForShot(window, waves))) << "waves at the start";
  doubleClick();
  EXPECT_TRUE(spectrum(WaitForShot(window, spectrum))) << "spectrogram after one";
  doubleClick();
  EXPECT_TRUE(dark(WaitForShot(window, dark))) << "nothing after two";
  doubleClick();
  // Video: the sound stays undrawn for a while.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_TRUE(dark(Grab(window))) << "nothing after three";
  doubleClick();
  EXPECT_TRUE(waves(WaitForShot(window, waves))) << "waves after four";
}

// Libraries that cannot be loaded: Open shows the loader's error in a box
// titled "Error" and no file dialog.
TEST_F(BitmapPlayWindowTest, OpenWithBrokenLibrariesShowsTheLoadersError) {
  const uintptr_t window = Start({"--libs", BAD_LIB_DIR});
  ASSERT_NE(window, 0u) << program_->Stderr();
  const TZERiroruLayout layout = ZERiroruLayout(kClientWidth, kClientHeight);
  const TRect open = layout.Buttons[0];
  Click(window, (open.Left + open.Right) / 2, (open.Top + open.Bottom) / 2);
  uintptr_t box = 0;
  EXPECT_TRUE(PollUntil([&] { return (box = FindWindowByTitle("Error")) != 0; }, 20000));
  EXPECT_NE(program_->Stderr().find("Load library"), std::string::npos) << program_->Stderr();
  // No file dialog came up.
  EXPECT_EQ(FindWindowByTitle("Open"), 0u);
  EXPECT_EQ(FindWindowByTitle(""), 0u);
}

// The command line: --autoexit quits at the end of the media with status
// 0; a file that cannot be opened, or that opens but decodes nothing, gives
// status 1 and the reason; without a display the program says so.
TEST_F(BitmapPlayWindowTest, CommandLineRunsToTheEndAndReportsFailures) {
  const std::string shortClip =
      MakeMedia("bitmapplay_short.mkv",
                "-f lavfi -i color=c=red:s=160x90:r=25:d=1 "
                "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=1 "
                "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a pcm_s16le");
  {
    TProgram program({"--autoexit", shortClip});
    ASSERT_TRUE(PollUntil([&] { return program.Exited(); }, 30000)) << program.Stderr();
    EXPECT_EQ(program.ExitCode(), 0) << program.Stderr();
  }
  {
    TProgram program({"--autoexit", std::string(TEST_BINARY_DIR) + "/no_such_file.mkv"});
    ASSERT_TRUE(PollUntil([&] { return program.Exited(); }, 30000));
    EXPECT_EQ(program.ExitCode(), 1);
    EXPECT_NE(program.Stderr().find("bitmapplay: "), std::string::npos) << program.Stderr();
  }
  {
    // Opens, but nothing in it can be decoded: an error, not an end.
    const std::string picture =
        MakeMedia("bitmapplay_picture.jpg", "-f lavfi -i testsrc=size=64x48 -frames:v 1");
    ASSERT_FALSE(picture.empty());
    const std::string cut = std::string(TEST_BINARY_DIR) + "/bitmapplay_cut.jpg";
    std::filesystem::copy_file(picture, cut, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(cut, 107);
    TProgram program({"--autoexit", cut});
    ASSERT_TRUE(PollUntil([&] { return program.Exited(); }, 30000)) << program.Stderr();
    EXPECT_EQ(program.ExitCode(), 1);
    EXPECT_NE(program.Stderr().find("Nothing could be decoded"), std::string::npos)
        << program.Stderr();
  }
  {
    const std::string display = std::getenv("DISPLAY");
    unsetenv("DISPLAY");
    TProgram program({"--autoexit", shortClip});
    setenv("DISPLAY", display.c_str(), 1);
    ASSERT_TRUE(PollUntil([&] { return program.Exited(); }, 30000));
    EXPECT_EQ(program.ExitCode(), 1);
    EXPECT_NE(program.Stderr().find("no display"), std::string::npos) << program.Stderr();
  }
}
