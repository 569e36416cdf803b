// The sample aspect ratio a picture is shown with: the container's when it
// is valid, else the picture's (or the codec parameters' without a picture),
// always in lowest terms, {0, 1} when nothing valid is known.

#include "engine/open/sample_aspect_guess.h"

#include <gtest/gtest.h>

#include "filter_test_support.h"

namespace {

using SampleAspectGuessTest = EngineLibrariesTest;

TEST_F(SampleAspectGuessTest, ContainerFirstThenPicture) {
  struct Case {
    const char* name;
    AVRational stream;
    AVRational frame;
    bool withFrame;
    AVRational codec;
    AVRational expected;
  };
  const Case cases[] = {
      {"container wins", {4, 3}, {1, 1}, true, {1, 1}, {4, 3}},
      {"picture when the container has none", {0, 1}, {16, 11}, true, {1, 1}, {16, 11}},
      {"invalid container ratio ignored, picture reduced", {-1, 1}, {10, 20}, true, {1, 1}, {1, 2}},
      {"container ratio reduced", {32, 22}, {1, 1}, true, {1, 1}, {16, 11}},
      {"nothing valid", {0, 0}, {3, 0}, true, {1, 1}, {0, 1}},
      {"codec parameters without a picture", {0, 1}, {0, 1}, false, {8, 9}, {8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestVideoStream stream;
    stream.get()->sample_aspect_ratio = c.stream;
    stream.get()->codecpar->sample_aspect_ratio = c.codec;
    AVFrame frame{};
    frame.sample_aspect_ratio = c.frame;
    const AVRational guess = GuessSampleAspectRatio(stream.get(), c.withFrame ? &frame : nullptr);
    EXPECT_EQ(guess.num, c.expected.num);
    EXPECT_EQ(guess.den, c.expected.den);
  }
}

}  // namespace
