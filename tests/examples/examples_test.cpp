// The suite as an application developer gets it: installed into a fresh
// prefix, its public headers compile alone without SDL's or X11's headers,
// and the two examples build against the prefix (Qt: find_package; Xlib:
// pkg-config). Each example plays a colour clip: the clip's colour shows in
// its window, and it exits with 0 at the end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/child_program.h"
#include "tests/support/picture_check.h"

namespace {

const std::string kWork = std::string(TEST_BINARY_DIR) + "/examples_work";

class ExamplesTest : public ::testing::Test {
 protected:
  // Installs and builds once for all tests; the script's output is kept.
  static void SetUpTestSuite() {
    const std::string log = kWork + ".log";
    const std::string command = std::string("bash ") + TEST_SOURCE_DIR +
                                "/examples/install_and_build.sh " + SUITE_BUILD_DIR + " " +
                                SUITE_SOURCE_DIR + " " + kWork + " >" + log + " 2>&1";
    built_ = std::system(command.c_str()) == 0;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    build_log_ = text.str();
  }

  void SetUp() override {
    ASSERT_TRUE(built_) << build_log_;
    ASSERT_EQ(EnsureXServer(), "");
    ASSERT_TRUE(TestDisplayOpen());
  }

  // Runs the example on the 4 s colour clip: a clip colour fills the middle
  // of its window, and it exits with 0 at the end of the clip.
  static void PlaysTheClip(const std::string& program, const std::string& title) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TChildProgram child({program, ColourClip(320, 180, 25)}, title);
    uintptr_t window = 0;
    ASSERT_TRUE(PollUntil([&] { return (window = FindWindowByTitle(title)) != 0; }))
        << child.Stderr();
    int colour = -3;
    EXPECT_TRUE(PollUntil([&] {
      const TShot shot = Grab(window);
      if (shot.Empty()) return false;
      colour = ColourIndex(shot.At(shot.Width() / 2, shot.Height() / 2));
      return colour >= 0 && ColourIndex(shot.At(4, 4)) == colour;
    })) << "no clip colour in the window: " << colour;
    ASSERT_TRUE(PollUntil([&] { return child.Exited(); }, 60000)) << child.Stderr();
    EXPECT_EQ(child.ExitCode(), 0) << child.Stderr();
  }

  static inline bool built_ = false;
  static inline std::string build_log_;
};

}  // namespace

TEST_F(ExamplesTest, QtExampleBuiltWithFindPackagePlaysTheClip) {
  PlaysTheClip(kWork + "/qt/qt_example", "mediasuite Qt example");
}

TEST_F(ExamplesTest, XlibExampleBuiltWithPkgConfigPlaysTheClip) {
  PlaysTheClip(kWork + "/xlib/xlib_example", "mediasuite Xlib example");
}
