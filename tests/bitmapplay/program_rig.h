#pragma once
// What the bitmapplay window tests share: an X server of the test's own,
// the program started as a child process on it, its window found by its
// title, screenshots of it, pointer input, and the controls' places from
// the window's own layout function.
//
// Threads: the test's main thread only.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/bitmapplay/zeriroru_layout.h"
#include "tests/support/child_program.h"
#include "tests/support/make_media.h"
#include "tests/support/x_screen.h"

inline const char kWindowTitle[] = "Demo of ZERiroru 7.0 - qivra";

// bitmapplay as a child process with SDL's dummy audio driver.
class TProgram : public TChildProgram {
 public:
  explicit TProgram(const std::vector<std::string>& args)
      : TChildProgram(WithProgram(args), "bitmapplay") {}

 private:
  static std::vector<std::string> WithProgram(const std::vector<std::string>& args) {
    std::vector<std::string> all = {BITMAPPLAY_PATH, "--audio-driver", "dummy"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
};

class BitmapPlayWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(EnsureXServer(), "");
    ASSERT_TRUE(TestDisplayOpen());
    ASSERT_TRUE(FakePointerAvailable()) << "the X server has no XTest extension";
  }

  // Starts the program and waits for its window; 0 when it did not appear.
  uintptr_t Start(const std::vector<std::string>& args) {
    program_ = std::make_unique<TProgram>(args);
    uintptr_t window = 0;
    PollUntil([&] { return (window = FindWindowByTitle(kWindowTitle)) != 0 || program_->Exited(); });
    return window;
  }

  // Waits until a screenshot of `window` satisfies check; returns the last
  // one taken.
  TShot WaitForShot(uintptr_t window, const std::function<bool(const TShot&)>& check,
                    int timeoutMs = 30000) {
    TShot shot;
    PollUntil(
        [&] {
          shot = Grab(window);
          return !shot.Empty() && check(shot);
        },
        timeoutMs);
    return shot;
  }

  // A left-button drag (or click, when from == to) in window pixels.
  static void Drag(uintptr_t window, int fromX, int fromY, int toX, int toY) {
    MovePointer(window, fromX, fromY);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    LeftButton(true);
    const int steps = fromX == toX && fromY == toY ? 0 : 8;
    for (int i = 1; i <= steps; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      MovePointer(window, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    LeftButton(false);
  }

  static void Click(uintptr_t window, int x, int y) { Drag(window, x, y, x, y); }

  std::unique_ptr<TProgram> program_;
};

// The mean of (R + G + B) / 3 over a rectangle of a screenshot.
inline int MeanLevel(const TShot& shot, const TRect& r) {
  long sum = 0, count = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const TRGB c = shot.At(x, y);
      sum += (c.R + c.G + c.B) / 3;
      ++count;
    }
  return count ? static_cast<int>(sum / count) : -1;
}

// A rectangle moved by (dx, dy).
inline TRect Offset(const TRect& r, int dx, int dy) {
  return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}
