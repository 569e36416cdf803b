// The suite as an application developer gets it: installed into a fresh
// prefix, its public headers compile alone without SDL's or X11's headers
// (and those that reach no player header without FFmpeg's or any internal
// header of the suite), and the four examples build against the prefix (Qt and headless bitmap:
// find_package; Xlib and memory stream: pkg-config). Each example plays a
// colour clip: the window ones show the clip's colour and exit with 0 at the
// end; the headless bitmap one saves a first picture of the clip's first
// colour; the memory one is served every byte of the clip.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/child_program.h"
#include "tests/support/picture_check.h"
#include "tests/support/test_clips.h"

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

// Runs a headless example to its end; its exit status and output.
static int RunHeadless(const std::string& command, std::string& output) {
  const std::string log = kWork + "/headless.out";
  const int status = std::system(("SDL_AUDIODRIVER=dummy " + command + " >" + log + " 2>&1").c_str());
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  output = text.str();
  return status;
}

TEST_F(ExamplesTest, HeadlessBitmapExampleSavesTheClipsFirstPicture) {
  const std::string ppm = kWork + "/first.ppm";
  std::string output;
  ASSERT_EQ(RunHeadless(kWork + "/bitmap/bitmap_example " + ColourClip(320, 180, 25) + " " + ppm,
                        output),
            0)
      << output;
  EXPECT_NE(output.find("pictures: "), std::string::npos) << output;
  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  in.get();
  ASSERT_EQ(magic, "P6");
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 180);
  std::string pixels(static_cast<size_t>(width) * height * 3, '\0');
  in.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  ASSERT_TRUE(in);
  const size_t middle = (static_cast<size_t>(height / 2) * width + width / 2) * 3;
  const TRGB colour{static_cast<uint8_t>(pixels[middle]), static_cast<uint8_t>(pixels[middle + 1]),
                    static_cast<uint8_t>(pixels[middle + 2])};
  EXPECT_EQ(ColourIndex(colour), 0);  // red: the clip's first second
}

TEST_F(ExamplesTest, MemoryStreamExampleIsServedTheWholeClip) {
  const std::string clip = ColourClip(320, 180, 25);
  std::string output;
  ASSERT_EQ(RunHeadless(kWork + "/memory/memory_example " + clip, output), 0) << output;
  std::ifstream file(clip, std::ios::binary | std::ios::ate);
  const long long size = static_cast<long long>(file.tellg());
  long long served = -1;
  int pictures = 0;
  const size_t report = output.find("bytes served: ");
  ASSERT_NE(report, std::string::npos) << output;
  ASSERT_EQ(std::sscanf(output.c_str() + report, "bytes served: %lld, pictures: %d", &served,
                        &pictures),
            2)
      << output;
  EXPECT_GE(served, size);  // every byte at least once (probing rereads some)
  EXPECT_GT(pictures, 0);
}

