// What a user sees and does, read from the X server and driven through
// XTest: the window titles, wrapped log lines, the idle video panel with its
// caption, and clicks on the position and speed bars.

#include "apps/panelplay/playback_speed.h"
#include "tests/panelplay/panel_rig.h"

namespace {

// The panel as an empty panel: its face in the window colour at the edges,
// and the dark caption's pixels around its centre.
bool ShowsEmptyPanel(const TShot& s) {
  if (s.Empty() || Luma(s.At(4, 4)) < 180 || Luma(s.At(s.Width() - 5, s.Height() - 5)) < 180)
    return false;
  int dark = 0;
  for (int y = s.Height() / 2 - 10; y < s.Height() / 2 + 10; ++y)
    for (int x = s.Width() / 2 - 40; x < s.Width() / 2 + 40; ++x) dark += Luma(s.At(x, y)) < 100;
  return dark > 10;
}

// Rows of a screenshot that hold text (dark pixels) between x0 and x1,
// counted as runs of such rows: one per line of text.
int TextLines(const TShot& s, int x0, int x1) {
  int lines = 0;
  bool inLine = false;
  for (int y = 0; y < s.Height(); ++y) {
    bool dark = false;
    for (int x = x0; x < x1 && !dark; ++x) dark = Luma(s.At(x, y)) < 100;
    if (dark && !inLine) ++lines;
    inLine = dark;
  }
  return lines;
}

}  // namespace

class PanelUserViewTest : public PanelPlayTest {
 protected:
  // A left click through XTest at `fraction` of `control`'s width, on its
  // middle row (controls without an X11 window of their own are drawn into
  // the main window's).
  void ClickAt(QWidget* control, double fraction) {
    const QPoint at = control->mapTo(&Form(), QPoint(static_cast<int>(control->width() * fraction),
                                                     control->height() / 2));
    MovePointer(Form().winId(), at.x(), at.y());
    Settle(50);
    LeftButton(true);
    Settle(50);
    LeftButton(false);
    Settle(50);
  }
};

// The captions are the window's own: nothing appended to them.
TEST_F(PanelUserViewTest, WindowTitlesStandAlone) {
  const std::string title = "Demo of RIZovedi " + Player().Version() + " - qivra";
  EXPECT_TRUE(WaitUntil([&] { return WindowTitle(Form().winId()) == title; }))
      << WindowTitle(Form().winId());
  Form().chkMsgLog->setChecked(true);
  EXPECT_TRUE(WaitUntil([&] { return WindowTitle(frmMsgLog()->winId()) == "Message Log"; }))
      << WindowTitle(frmMsgLog()->winId());
}

// A line longer than the log is wide goes on over the next rows (the log
// holds the web address's line before it).
TEST_F(PanelUserViewTest, LongLogLinesWrap) {
  std::string line = "start";
  for (int i = 0; i < 40; ++i) line += " wrapped-word-" + std::to_string(i);
  AddLogMessage(line, false);
  Form().chkMsgLog->setChecked(true);
  const uintptr_t log = frmMsgLog()->winId();
  auto lines = [](const TShot& s) { return TextLines(s, 4, s.Width() - 30); };
  const TShot shot = WaitForShot(log, [&](const TShot& s) { return lines(s) >= 4; });
  EXPECT_GE(lines(shot), 4);
}

// Before the first open, after Stop and after the video went to another
// target, the panel is an empty panel with its caption, not a black or
// stale picture.
TEST_F(PanelUserViewTest, IdlePanelShowsItsCaption) {
  const uintptr_t panel = PanelWindow();
  TShot shot = WaitForShot(panel, ShowsEmptyPanel);
  EXPECT_TRUE(ShowsEmptyPanel(shot)) << Describe(shot.At(4, 4));

  OpenByButton(GreyClip());
  shot = WaitForShot(panel, [](const TShot& s) {
    return std::abs(Luma(s.At(s.Width() / 2, s.Height() / 2)) - 128) < 20;
  });
  EXPECT_NEAR(Luma(shot.At(shot.Width() / 2, shot.Height() / 2)), 128, 20);

  Form().btnStop->click();
  shot = WaitForShot(panel, ShowsEmptyPanel);
  EXPECT_TRUE(ShowsEmptyPanel(shot)) << "after Stop: " << Describe(shot.At(4, 4));

  OpenByButton(GreyClip());
  Choose(Form().cboScreens, "btnCapture");
  shot = WaitForShot(panel, ShowsEmptyPanel);
  EXPECT_TRUE(ShowsEmptyPanel(shot)) << "after the move: " << Describe(shot.At(4, 4));
  // And back: the picture again.
  Choose(Form().cboScreens, "Panel1");
  shot = WaitForShot(panel, [](const TShot& s) {
    return std::abs(Luma(s.At(s.Width() / 2, s.Height() / 2)) - 128) < 20;
  });
  EXPECT_NEAR(Luma(shot.At(shot.Width() / 2, shot.Height() / 2)), 128, 20);
}

// A click on the position bar seeks to where it was clicked; a click on the
// speed bar sets the speed (and its label) that the bar then shows.
TEST_F(PanelUserViewTest, ClicksOnThePositionAndSpeedBarsGoWhereClicked) {
  ASSERT_TRUE(FakePointerAvailable());
  // A minute long: playing alone would not reach the clicked place for
  // longer than the wait below lasts.
  OpenByButton(MakeMedia("panel_grey_60s.mkv", "-f lavfi -i color=c=0x808080:s=160x120:r=25:d=60 "
                                               "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p"));

  ClickAt(Form().TrackBar1, 0.75);
  const int64_t target = Form().Duration * 3 / 4;
  EXPECT_TRUE(WaitUntil([&] {
    const int64_t pts = Player().CurrentPTS();
    return pts > target - 3000000 && pts < target + 3000000;
  })) << "at " << Player().CurrentPTS() << ", clicked " << target;

  ClickAt(Form().trbSpeed, 0.75);
  const int position = Form().trbSpeed->value();
  EXPECT_NEAR(position, 50, 10);
  const double speed = SpeedForPosition(position);
  EXPECT_DOUBLE_EQ(Player().PlaybackSpeed(), speed);
  EXPECT_EQ(Form().lblSpeed->text().toStdString(), SpeedLabel(speed));
  EXPECT_EQ(Player().SyncType(), 2);
}
