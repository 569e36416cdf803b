// The player widget: created, shown and given a file, it plays into itself
// (the picture fills it, and follows its size); destroyed while playing it
// stops its player first; a bad file fails with the player's message.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <mediasuite/qt_player_widget.h>

#include "tests/support/window_support.h"

namespace {

class PlayerWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(EnsureXServer(), "");
    QtApp();
    ASSERT_TRUE(TPlayerWidget::NativeWindowsAvailable()) << "Qt does not run on X11";
    ASSERT_TRUE(TestDisplayOpen());
  }

  // A shown player widget of width x height with the dummy sound driver.
  static std::unique_ptr<TPlayerWidget> ShownWidget(int width, int height) {
    auto widget = std::make_unique<TPlayerWidget>();
    widget->Player().SetAudioDriver("dummy");
    widget->resize(width, height);
    widget->show();
    WaitUntil([&] { return WindowInfo(widget->Handle()).Viewable; });
    return widget;
  }

  // The colour shown filling r of the widget's window, or -3.
  static int ColourIn(TPlayerWidget& widget, const TRect& r) {
    int colour = -3;
    WaitForShot(widget.Handle(), [&](const TShot& shot) {
      colour = PictureColourIn(shot, r);
      return colour >= 0;
    });
    return colour;
  }
};

}  // namespace

TEST_F(PlayerWidgetTest, PlaysIntoItselfAndFollowsItsSize) {
  auto widget = ShownWidget(400, 300);
  ASSERT_TRUE(widget->Open(ColourClip(320, 180, 25))) << widget->LastErrorMessage();
  EXPECT_GE(ColourIn(*widget, TRect{0, 38, 400, 262}), 0);
  widget->resize(320, 180);
  EXPECT_GE(ColourIn(*widget, TRect{0, 0, 320, 180}), 0);
  widget->Stop();
  EXPECT_EQ(widget->Player().PlayState(), psStop);
}

// The widget's X11 window goes with it: its player must stop drawing into
// it before. A second widget then plays as usual.
TEST_F(PlayerWidgetTest, DestroyedWhilePlayingStopsItsPlayerFirst) {
  auto first = ShownWidget(400, 300);
  ASSERT_TRUE(first->Open(ColourClip(320, 180, 25))) << first->LastErrorMessage();
  ASSERT_GE(ColourIn(*first, TRect{0, 38, 400, 262}), 0);
  first.reset();
  Settle(200);

  auto second = ShownWidget(320, 180);
  ASSERT_TRUE(second->Open(ColourClip(320, 180, 25))) << second->LastErrorMessage();
  EXPECT_GE(ColourIn(*second, TRect{0, 0, 320, 180}), 0);
}

TEST_F(PlayerWidgetTest, AFileThatCannotBeOpenedFailsWithTheMessage) {
  auto widget = ShownWidget(320, 180);
  bool failed = false;
  widget->Player().OnOpenFailed = [&](TFFBasePlayer*) { failed = true; };
  const std::string missing = std::string(TEST_BINARY_DIR) + "/no such file.mkv";
  if (widget->Open(missing)) EXPECT_TRUE(WaitUntil([&] { return failed; }));
  EXPECT_NE(widget->LastErrorMessage().find("no such file.mkv"), std::string::npos)
      << widget->LastErrorMessage();
  widget->Player().OnOpenFailed = nullptr;
}
