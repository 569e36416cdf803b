// Playback as the window drives it: the end of the media, the position bar
// and Space, the two hook demonstrations, and the desktop as render target.

#include <QKeyEvent>
#include <QMouseEvent>

#include "tests/panelplay/panel_rig.h"

namespace {

void SendMouse(QWidget* widget, QEvent::Type type, int x, int y, Qt::MouseButtons buttons) {
  const QPointF at(x, y);
  QMouseEvent event(type, at, widget->mapToGlobal(at),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

// The position bar follows the playback; at the end the media rests paused
// at its start, and Space on the panel plays it again from there.
TEST_F(PanelPlayTest, EndOfMediaPausesAtTheStartAndSpaceResumes) {
  OpenByButton(ColourClip(320, 240, 25));
  EXPECT_TRUE(Form().TrackBar1->SliderVisible());
  int highest = 0;
  ASSERT_TRUE(WaitUntil([&] {
    highest = std::max(highest, Form().TrackBar1->value());
    return Count(LogText(), "\nEnd\n") == 1 && Player().PlayState() == psPause;
  }));
  EXPECT_GT(highest, Form().TrackBar1->maximum() / 2);
  EXPECT_EQ(Form().lblDuration->text(), "00:00:04.005");
  ASSERT_TRUE(WaitUntil([&] { return Player().CurrentPTS() < 500000; }))
      << Player().CurrentPTS();
  const TShot shot = WaitForShot(PanelWindow(), [&](const TShot& s) {
    return ColourIndex(s.At(s.Width() / 2, s.Height() / 2)) == 0;
  });
  EXPECT_EQ(ColourIndex(shot.At(shot.Width() / 2, shot.Height() / 2)), 0);  // the first second

  // Without a window manager nothing activates the window but the
  // application itself (the player draws into the panel and leaves the
  // keyboard focus alone).
  Form().activateWindow();
  ASSERT_TRUE(WaitUntil([&] { return Form().isActiveWindow(); }));
  Form().Panel1->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return Form().Panel1->hasFocus(); }));
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(Form().Panel1, &space);
  EXPECT_TRUE(WaitUntil([&] { return Player().CurrentPTS() > 1000000; }));
  EXPECT_FALSE(Player().Paused());
}

// Dragging a selection with Frame Hook on brightens that part of the
// picture on every frame; a click without a drag selects nothing.
TEST_F(PanelPlayTest, FrameHookBrightensTheDraggedSelection) {
  Form().chkFrameHook->setChecked(true);
  OpenByButton(GreyClip());
  const TRect r = Player().DisplayRect();
  ASSERT_GT(r.Right - r.Left, 200);
  const int x0 = r.Left + 20, y0 = r.Top + 20, x1 = r.Left + 120, y1 = r.Top + 100;
  SendMouse(Form().Panel1, QEvent::MouseButtonPress, x0, y0, Qt::LeftButton);
  SendMouse(Form().Panel1, QEvent::MouseMove, (x0 + x1) / 2, (y0 + y1) / 2, Qt::LeftButton);
  SendMouse(Form().Panel1, QEvent::MouseMove, x1, y1, Qt::LeftButton);
  SendMouse(Form().Panel1, QEvent::MouseButtonRelease, x1, y1, Qt::NoButton);
  const TRect selection = Form().Selection();
  EXPECT_EQ(selection.Left, x0);
  EXPECT_EQ(selection.Bottom, y1);
  const int inX = (x0 + x1) / 2, inY = (y0 + y1) / 2, outX = r.Right - 30, outY = r.Bottom - 30;
  TShot shot = WaitForShot(PanelWindow(), [&](const TShot& s) {
    return Luma(s.At(inX, inY)) > Luma(s.At(outX, outY)) + 35;
  });
  EXPECT_NEAR(Luma(shot.At(inX, inY)) - Luma(shot.At(outX, outY)), 50, 15)
      << Describe(shot.At(inX, inY)) << " " << Describe(shot.At(outX, outY));
  EXPECT_NEAR(Luma(shot.At(outX, outY)), 128, 15);

  SendMouse(Form().Panel1, QEvent::MouseButtonPress, inX, inY, Qt::LeftButton);
  SendMouse(Form().Panel1, QEvent::MouseButtonRelease, inX, inY, Qt::NoButton);
  shot = WaitForShot(PanelWindow(), [&](const TShot& s) {
    return std::abs(Luma(s.At(inX, inY)) - Luma(s.At(outX, outY))) < 8;
  });
  EXPECT_NEAR(Luma(shot.At(inX, inY)), Luma(shot.At(outX, outY)), 8);
}

// Video Hook writes the time stamp in white at the top left and draws the
// application's icon 10 pixels from the bottom-right corner.
TEST_F(PanelPlayTest, VideoHookDrawsTheTimeStampAndTheIcon) {
  Form().chkVideoHook->setChecked(true);
  OpenByButton(GreyClip());
  const TRect r = Player().DisplayRect();
  const double scale = (r.Right - r.Left) / 320.0;
  auto at = [&](const TShot& s, double x, double y) {
    return s.At(r.Left + static_cast<int>(x * scale), r.Top + static_cast<int>(y * scale));
  };
  auto whiteInText = [&](const TShot& s) {
    int white = 0;
    for (int y = 10; y < 32; ++y)
      for (int x = 10; x < 200; ++x) white += Luma(at(s, x, y)) > 220;
    return white;
  };
  const TRGB badge{0x1e, 0x6f, 0xd9};
  // The 32x32 icon spans picture pixels 278..310 and 198..230.
  const TShot shot = WaitForShot(PanelWindow(), [&](const TShot& s) {
    return whiteInText(s) > 100 && Near(at(s, 278 + 5, 198 + 16), badge, 50);
  });
  EXPECT_GT(whiteInText(shot), 100);
  EXPECT_TRUE(Near(at(shot, 278 + 5, 198 + 16), badge, 50)) << Describe(at(shot, 283, 214));
  EXPECT_TRUE(Near(at(shot, 278 + 16, 198 + 16), TRGB{255, 255, 255}, 50));  // the play sign
  EXPECT_NEAR(Luma(at(shot, 314, 234)), 128, 15);  // the 10-pixel margin
  EXPECT_NEAR(Luma(at(shot, 160, 120)), 128, 15);
}

// "Popup" lets the player open a window of its own, 640x480.
TEST_F(PanelPlayTest, PopupTargetOpensThePlayersOwnWindow) {
  Choose(Form().cboScreens, "Popup");
  EXPECT_EQ(Form().RenderControl, nullptr);
  OpenByButton(ColourClip(320, 240, 25));
  EXPECT_EQ(Player().ScreenWidth(), 640);
  EXPECT_EQ(Player().ScreenHeight(), 480);
  const uintptr_t popup = Player().ScreenHandle();
  ASSERT_NE(popup, 0u);
  EXPECT_NE(popup, PanelWindow());
  const TShot shot = WaitForShot(popup, [&](const TShot& s) {
    return ColourIndex(s.At(s.Width() / 2, s.Height() / 2)) >= 0;
  });
  EXPECT_EQ(shot.Width(), 640);
  EXPECT_GE(ColourIndex(shot.At(320, 240)), 0) << Describe(shot.At(320, 240));
}

// "Desktop" draws into the root window at the desktop's size.
TEST_F(PanelPlayTest, DesktopTargetDrawsIntoTheRootWindowAtItsSize) {
  Choose(Form().cboScreens, "Desktop");
  EXPECT_EQ(Form().RenderControl, nullptr);
  OpenByButton(ColourClip(320, 240, 25));
  EXPECT_EQ(Player().ScreenWidth(), 1280);
  EXPECT_EQ(Player().ScreenHeight(), 1024);
  const uintptr_t root = Player().ScreenHandle();
  ASSERT_NE(root, 0u);
  EXPECT_EQ(WindowInfo(root).Width, 1280);
  // Right of and below the window: the picture (1280x960, centred).
  const TShot shot = WaitForShot(root, [&](const TShot& s) {
    return ColourIndex(s.At(1100, 900)) >= 0;
  });
  EXPECT_GE(ColourIndex(shot.At(1100, 900)), 0) << Describe(shot.At(1100, 900));
}
