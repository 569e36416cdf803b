// Full screen as the user sees it, while a picture is on the panel: XTest
// double clicks on the video panel (and Escape) enter and leave it twenty
// times in a row, without a window manager and under openbox. After each
// step the X server, not Qt, is asked where the panel's X11 window is: at
// (0, 0) of a window that covers the screen, or back at its place in the
// normal window; and the picture must reach every edge of the screen.

#include "tests/panelplay/panel_rig.h"

namespace {

// 6 s of one grey picture (luma 128) in the test screen's aspect (5:4), so
// that in full screen it fills the whole screen.
std::string GreyScreenClip() {
  return MakeMedia("panel_grey_5x4.mkv",
                   "-f lavfi -i color=c=0x808080:s=320x256:r=25:d=6 "
                   "-c:v libx264 -preset ultrafast -pix_fmt yuv420p");
}

bool Grey(const TShot& shot, int x, int y) { return std::abs(Luma(shot.At(x, y)) - 128) <= 24; }

std::string Geometry(const TWindowInfo& w) {
  return std::to_string(w.Width) + "x" + std::to_string(w.Height) + "+" + std::to_string(w.X) +
         "+" + std::to_string(w.Y);
}

constexpr unsigned long kEscapeKeysym = 0xff1b;  // XK_Escape

}  // namespace

class PanelFullScreenTest : public PanelPlayTest {
 protected:
  // An XTest double click at (x, y) of the panel, or Escape, made again
  // until the program has taken it (its full-screen switch changed). A
  // window manager may swallow input now and then while it changes the
  // window's state, and a busy X server may stamp the two presses further
  // apart than the double-click time, so that they come as two single
  // clicks. Before another try the window is activated, as a user would
  // click into it, and the double-click time (the window manager's too)
  // has passed. Where the window then goes is checked by the caller, from
  // the X server.
  void DoubleClickPanel(int x, int y) {
    SwitchFullScreen([&] { DoubleClick(PanelWindow(), x, y); });
  }
  void PressEscape() {
    SwitchFullScreen([] { TapKey(kEscapeKeysym); });
  }
  template <typename Input>
  void SwitchFullScreen(const Input& input) {
    const bool before = Form().chkFullScreen->isChecked();
    for (int attempt = 0; attempt < 5; ++attempt) {
      input();
      if (WaitUntil([&] { return Form().chkFullScreen->isChecked() != before; }, 3000)) return;
      Form().activateWindow();
      Settle(600);
    }
  }

  void EnterAndLeaveTwentyTimes() {
    ASSERT_TRUE(FakePointerAvailable()) << "the X server has no XTest extension";
    OpenByButton(GreyScreenClip());
    Form().btnPause->click();  // the picture stays on the panel
    ASSERT_TRUE(WaitUntil([&] { return Player().Paused(); }));
    int screenWidth = 0, screenHeight = 0;
    ScreenSize(screenWidth, screenHeight);
    const uintptr_t panel = PanelWindow();
    const uintptr_t form = Form().winId();
    const TWindowInfo normalPanel = WindowInfo(panel);
    const TWindowInfo normalForm = WindowInfo(form);
    ASSERT_EQ(normalPanel.X, 8);
    ASSERT_EQ(normalPanel.Y, 8);

    auto full = [&] {
      const TWindowInfo p = WindowInfo(panel), f = WindowInfo(form);
      return p.X == 0 && p.Y == 0 && p.Width == screenWidth && p.Height == screenHeight &&
             f.Width == screenWidth && f.Height == screenHeight;
    };
    auto normal = [&] {
      const TWindowInfo p = WindowInfo(panel), f = WindowInfo(form);
      return p.X == 8 && p.Y == 8 && p.Width == normalPanel.Width &&
             p.Height == normalPanel.Height && f.Width == normalForm.Width &&
             f.Height == normalForm.Height;
    };
    auto pictureToTheEdges = [&](const TShot& s) {
      return s.Width() == screenWidth && Grey(s, 1, screenHeight / 2) &&
             Grey(s, screenWidth - 2, screenHeight / 2) && Grey(s, screenWidth / 2, 1) &&
             Grey(s, screenWidth / 2, screenHeight - 2);
    };
    for (int i = 0; i < 20; ++i) {
      SCOPED_TRACE("round " + std::to_string(i));
      DoubleClickPanel(normalPanel.Width / 2, normalPanel.Height / 2);
      ASSERT_TRUE(WaitUntil(full, 10000))
          << "panel " << Geometry(WindowInfo(panel)) << ", window " << Geometry(WindowInfo(form))
          << ", checked " << Form().chkFullScreen->isChecked();
      const TShot shot = WaitForShot(form, pictureToTheEdges, 10000);
      ASSERT_TRUE(pictureToTheEdges(shot))
          << "left " << Describe(shot.At(1, screenHeight / 2)) << " right "
          << Describe(shot.At(screenWidth - 2, screenHeight / 2)) << " top "
          << Describe(shot.At(screenWidth / 2, 1)) << " bottom "
          << Describe(shot.At(screenWidth / 2, screenHeight - 2));
      // Still so once the player has drawn at the new size.
      ASSERT_TRUE(full()) << "panel " << Geometry(WindowInfo(panel));

      // Leaving: a double click now and then (the next one comes well after
      // the double-click time, the window manager's included), Escape
      // otherwise.
      const bool byClick = i % 5 == 4;
      if (byClick)
        DoubleClickPanel(screenWidth / 2, screenHeight / 2);
      else
        PressEscape();
      ASSERT_TRUE(WaitUntil(normal, 10000))
          << "panel " << Geometry(WindowInfo(panel)) << ", window " << Geometry(WindowInfo(form))
          << ", checked " << Form().chkFullScreen->isChecked();
      const TShot back = WaitForShot(panel, [&](const TShot& s) {
        return Grey(s, s.Width() / 2, s.Height() / 2);
      }, 10000);
      ASSERT_TRUE(Grey(back, back.Width() / 2, back.Height() / 2));
      ASSERT_TRUE(normal()) << "panel " << Geometry(WindowInfo(panel));
      EXPECT_TRUE(Form().btnOpen->isVisible());
      if (byClick) Settle(600);
    }
  }
};

TEST_F(PanelFullScreenTest, TwentyTimesInAndOutWithoutAWindowManager) {
  EnterAndLeaveTwentyTimes();
}

// The window manager's test server is its own: the fixture starts it
// before the window is made.
class PanelFullScreenUnderOpenboxTest : public PanelFullScreenTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(EnsureXServer(), "");
    ASSERT_TRUE(TestDisplayOpen());
    manager_ = std::make_unique<TWindowManager>();
    ASSERT_TRUE(manager_->Running()) << "openbox did not start (scripts/install-deps.sh)";
    PanelFullScreenTest::SetUp();
  }
  void TearDown() override {
    PanelFullScreenTest::TearDown();
    manager_.reset();
  }
  std::unique_ptr<TWindowManager> manager_;
};

TEST_F(PanelFullScreenUnderOpenboxTest, TwentyTimesInAndOutUnderOpenbox) {
  EnterAndLeaveTwentyTimes();
}
