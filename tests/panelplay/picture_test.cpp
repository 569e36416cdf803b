// What the window does to the picture: aspect ratio items, the live
// brightness command, capture to BMP and JPEG, moving the video into a
// button, and the watermark.

#include <QImage>

#include <filesystem>

#include "tests/panelplay/panel_rig.h"
#include "platform/app_files.h"

namespace {

// Where a picture of width/height ratio `ratio` lies in a w x h panel,
// centred (widths and heights rounded to even numbers, as the player does).
TRect ExpectedRect(int w, int h, double ratio) {
  int height = h;
  int width = static_cast<int>(std::lround(height * ratio)) & ~1;
  if (width > w) {
    width = w;
    height = static_cast<int>(std::lround(width / ratio)) & ~1;
  }
  const int x = (w - width) / 2, y = (h - height) / 2;
  return TRect{x, y, x + width, y + height};
}

}  // namespace

// Each item of the list moves the picture's rectangle as the player's rules
// say: the picture's own 4:3, the whole panel, 16:9, 2.35:1.
TEST_F(PanelPlayTest, AspectRatioItemsMoveThePictureRectangle) {
  OpenByButton(ColourClip(320, 240, 25));
  const int w = Form().Panel1->DeviceWidth(), h = Form().Panel1->DeviceHeight();
  const struct {
    const char* item;
    double ratio;  // 0: the panel's own
  } cases[] = {{"scaling to fit (-1)", 0.0}, {"16:9", 16.0 / 9.0}, {"2.35:1", 2.35},
               {"keeping original (0)", 4.0 / 3.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    Choose(Form().cboAspectRatio, c.item);
    const TRect expected = c.ratio > 0 ? ExpectedRect(w, h, c.ratio) : TRect{0, 0, w, h};
    TShot shot = WaitForShot(PanelWindow(),
                             [&](const TShot& s) { return PictureColourIn(s, expected) >= 0; });
    EXPECT_GE(PictureColourIn(shot, expected), 0)
        << "expected " << Describe(expected) << ", player " << Describe(Player().DisplayRect());
  }
}

// The brightness slider sends a live command to the running filter graph:
// the picture gets brighter without a new open.
TEST_F(PanelPlayTest, BrightnessSliderBrightensThePlayingPicture) {
  OpenByButton(GreyClip());
  const int cx = Form().Panel1->DeviceWidth() / 2, cy = Form().Panel1->DeviceHeight() / 2;
  TShot shot = WaitForShot(PanelWindow(), [&](const TShot& s) {
    return std::abs(Luma(s.At(cx, cy)) - 128) < 20;
  });
  const int before = Luma(shot.At(cx, cy));
  Form().trbBrightness->setValue(30);  // b = 3
  EXPECT_FLOAT_EQ(Form().Brightness, 3.0f);
  shot = WaitForShot(PanelWindow(),
                     [&](const TShot& s) { return Luma(s.At(cx, cy)) > before + 40; }, 10000);
  EXPECT_GT(Luma(shot.At(cx, cy)), before + 40) << "before " << before;
  EXPECT_EQ(Player().PlayState(), psPlay);
  EXPECT_EQ(Count(LogText(), "MAA open"), 1);

  Form().btnBrightness->click();  // back to 0
  EXPECT_EQ(Form().trbBrightness->value(), 0);
  shot = WaitForShot(PanelWindow(),
                     [&](const TShot& s) { return std::abs(Luma(s.At(cx, cy)) - before) < 15; },
                     10000);
  EXPECT_NEAR(Luma(shot.At(cx, cy)), before, 15);
}

// Capture writes BMP and JPEG files that decode to the colour on screen.
TEST_F(PanelPlayTest, CaptureWritesBmpAndJpegOfThePictureOnScreen) {
  Form().chkOpenPaused->setChecked(true);
  OpenByButton(ColourClip(320, 240, 25));
  const TShot shot = WaitForShot(PanelWindow(), [&](const TShot& s) {
    return ColourIndex(s.At(s.Width() / 2, s.Height() / 2)) == 0;
  });
  const TRGB onScreen = shot.At(shot.Width() / 2, shot.Height() / 2);
  ASSERT_EQ(ColourIndex(onScreen), 0) << Describe(onScreen);
  const std::string dir = std::string(TEST_BINARY_DIR) + "/panel_capture";
  std::filesystem::create_directories(dir);
  for (const char* name : {"capture.BMP", "capture.jpg"}) {
    SCOPED_TRACE(name);
    const std::string file = dir + "/" + name;
    std::filesystem::remove(file);
    ASSERT_TRUE(Form().CaptureToFile(file));
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(file),
                           std::string(name).find("BMP") != std::string::npos ? "BMP" : "JPEG"));
    EXPECT_EQ(image.width(), 320);
    EXPECT_EQ(image.height(), 240);
    const QColor c = image.pixelColor(160, 120);
    EXPECT_TRUE(Near(TRGB{c.red(), c.green(), c.blue()}, onScreen, 30))
        << Describe(TRGB{c.red(), c.green(), c.blue()}) << " vs " << Describe(onScreen);
  }
  std::filesystem::remove_all(dir);
}

// Choosing a button's name moves the running video into that button.
TEST_F(PanelPlayTest, ChoosingAButtonInTheRenderListShowsTheVideoInIt) {
  OpenByButton(ColourClip(320, 240, 25));
  Choose(Form().cboScreens, "btnStop");
  EXPECT_EQ(Form().RenderControl, Form().btnStop);
  const uintptr_t button = Form().btnStop->winId();
  EXPECT_EQ(Player().ScreenHandle(), button);
  const TShot shot = WaitForShot(button, [&](const TShot& s) {
    return ColourIndex(s.At(s.Width() / 2, s.Height() / 2)) >= 0;
  });
  EXPECT_GE(ColourIndex(shot.At(shot.Width() / 2, shot.Height() / 2)), 0)
      << Describe(shot.At(shot.Width() / 2, shot.Height() / 2));
  EXPECT_EQ(Count(LogText(), "MAA open"), 1);  // moved, not reopened
}

// The watermark sits 10 picture pixels from the top-right corner.
TEST_F(PanelPlayTest, WatermarkAppearsTenPixelsFromTheTopRightCorner) {
  ASSERT_TRUE(std::filesystem::exists(AppPath() + "watermark.png"));
  Form().chkWaterMark->setChecked(true);
  Form().chkOpenPaused->setChecked(true);
  OpenByButton(ColourClip(320, 240, 25));
  const TRect r = Player().DisplayRect();
  ASSERT_GT(r.Right - r.Left, 0);
  const double scale = (r.Right - r.Left) / 320.0;
  // Picture pixel (x, y) on the panel.
  auto at = [&](const TShot& s, double x, double y) {
    return s.At(r.Left + static_cast<int>(x * scale), r.Top + static_cast<int>(y * scale));
  };
  const TRGB magenta{255, 0, 255};
  const TShot shot = WaitForShot(PanelWindow(), [&](const TShot& s) {
    return Near(at(s, 320 - 10 - 32, 10 + 16), magenta, 70);
  });
  // The logo (64x32: white border, magenta inside) from x 246 to 310 and
  // y 10 to 42; the picture (red) around it.
  EXPECT_TRUE(Near(at(shot, 320 - 10 - 32, 10 + 16), magenta, 70))
      << Describe(at(shot, 278, 26));
  EXPECT_TRUE(Near(at(shot, 320 - 10 - 60, 10 + 16), magenta, 70));
  EXPECT_EQ(ColourIndex(at(shot, 320 - 5, 10 + 16)), 0) << Describe(at(shot, 315, 26));
  EXPECT_EQ(ColourIndex(at(shot, 320 - 10 - 32, 4)), 0) << Describe(at(shot, 278, 4));
  EXPECT_EQ(ColourIndex(at(shot, 320 - 10 - 32, 10 + 40)), 0);
  EXPECT_EQ(ColourIndex(at(shot, 320 - 10 - 80, 10 + 16)), 0);
}
