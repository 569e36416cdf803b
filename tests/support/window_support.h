#pragma once
// What every window test shares: an X server (an Xvfb of the test's own
// when DISPLAY is unset), Qt on it with the suite's main-thread hooks,
// waits that serve the player's main-thread calls, screenshots of X11
// windows, and clips whose colour is known for each second.
//
// Threads: everything here runs on the test's main thread. The player's
// events that come back to the main thread are served by WaitUntil, which
// also processes Qt's events.

#include <QApplication>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "qtwidget/qt_main_thread.h"
#include "tests/support/make_media.h"
#include "tests/support/picture_check.h"
#include "tests/support/test_clips.h"
#include "tests/support/x_screen.h"
#include "platform/bitmap.h"
#include "platform/main_thread.h"

// The process's QApplication on the xcb platform, with the main-thread
// hooks installed. Never destroyed: Qt keeps its X connection until exit.
inline QApplication& QtApp() {
  static QApplication* app = [] {
    static int argc = 1;
    static char name[] = "window_tests";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    auto* created = new QApplication(argc, argv);
    InstallQtMainThreadHooks();
    return created;
  }();
  return *app;
}

// Waits (serving main-thread calls and Qt events) until done() holds;
// false after timeoutMs. A guard against hanging, not a measurement.
inline bool WaitUntil(const std::function<bool()>& done, uint32_t timeoutMs = 30000) {
  return WaitWhileServing(done, timeoutMs, 10, true);
}

// Lets Qt and the player work for about ms milliseconds.
inline void Settle(uint32_t ms) {
  WaitWhileServing([] { return false; }, ms, 10, true);
}

// Waits until a screenshot of `window` satisfies check; returns the last
// screenshot taken.
inline TShot WaitForShot(uintptr_t window, const std::function<bool(const TShot&)>& check,
                         uint32_t timeoutMs = 30000) {
  TShot shot;
  WaitUntil(
      [&] {
        shot = Grab(window);
        return !shot.Empty() && check(shot);
      },
      timeoutMs);
  return shot;
}
