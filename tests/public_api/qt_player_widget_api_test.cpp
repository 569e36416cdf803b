// qt_player_widget.h alone: the player widget and its hooks on Qt's event
// loop (offscreen platform: no native window, so an open is refused).

#include "mediasuite/qt_player_widget.h"

#include <gtest/gtest.h>

#include <QApplication>

TEST(QtPlayerWidgetApi, WidgetPlayerAndHooks) {
  int argc = 1;
  char name[] = "public_api_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  InstallQtMainThreadHooks();
  EnsureQtMainThreadHooks();
  {
    TPlayerWidget widget;
    TRIZovedi& player = widget.Player();
    EXPECT_EQ(widget.TVideoWidget::Player(), &player);
    widget.SetLibraryFolder("");
    EXPECT_EQ(widget.LibraryFolder(), "");
    if (!TVideoWidget::NativeWindowsAvailable()) {
      EXPECT_FALSE(widget.Open("/no/such/file.mp4"));
      EXPECT_FALSE(widget.LastErrorMessage().empty());
    }
    widget.Stop();
    TVideoWidget surface;
    surface.SetPlayer(nullptr);
    EXPECT_EQ(surface.Player(), nullptr);
  }
  RemoveQtMainThreadHooks();
}
