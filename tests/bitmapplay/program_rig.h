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
#include "tests/support/make_media.h"
#include "tests/support/x_screen.h"

inline const char kWindowTitle[] = "Demo of ZERiroru 7.0 - qivra";

// Polls done() every 20 ms; false after timeoutMs.
inline bool PollUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// bitmapplay as a child process with SDL's dummy audio driver; its stderr
// goes to a file. Killed by the destructor when still running.
class TProgram {
 public:
  explicit TProgram(const std::vector<std::string>& args) {
    stderr_path_ = std::string(TEST_BINARY_DIR) + "/bitmapplay_stderr_" +
                   std::to_string(::getpid()) + ".txt";
    std::vector<std::string> all = {BITMAPPLAY_PATH, "--audio-driver", "dummy"};
    all.insert(all.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int err = open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, 2);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  // SDL turns SIGTERM into a quit event that only stops the playback, so
  // the program is killed.
  ~TProgram() {
    if (pid_ <= 0 || Exited()) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  bool Exited() {
    if (exited_) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return exited_;
  }
  int ExitCode() const { return exit_code_; }
  std::string Stderr() const {
    std::ifstream in(stderr_path_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int exit_code_ = -1;
  std::string stderr_path_;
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
