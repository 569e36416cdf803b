// Both programs as a user starts them, from their own command line with
// --autoexit, on media of every kind the tests can make: each plays to the
// end (exit status 0) or ends with its error on stderr (exit status 1), on a
// real X server.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "mediasuite/bitmap_player.h"
#include "tests/support/child_program.h"
#include "tests/support/make_media.h"
#include "tests/support/subtitle_clip.h"
#include "tests/support/x_screen.h"

namespace {

struct TMedia {
  std::string Kind;
  std::string File;
};

// One second of each kind (the subtitle clip is the shared 4 s one).
std::vector<TMedia> PlayableMedia() {
  const std::string bars = "-f lavfi -i testsrc2=size=320x240:rate=25:duration=1 ";
  const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 ";
  return {
      {"video with sound",
       MakeMedia("set_av.mkv", bars + tone + "-c:v libx264 -preset ultrafast -pix_fmt yuv420p "
                                             "-c:a aac -b:a 64k")},
      {"video without sound",
       MakeMedia("set_video.mp4", bars + "-c:v libx264 -preset ultrafast -pix_fmt yuv420p")},
      {"audio only", MakeMedia("set_audio.mp3", tone + "-c:a libmp3lame -b:a 64k")},
      {"rotated video",
       MakeMedia("set_rotated.mp4", bars + tone +
                                        "-c:v libx264 -preset ultrafast -pix_fmt yuv420p "
                                        "-c:a aac -b:a 64k -metadata:s:v:0 rotate=90")},
      {"bitmap subtitles", subtitle_clip::SubtitleClip()},
  };
}

// A file that is no media at all.
std::string NotMedia() {
  const std::string path = std::string(TEST_BINARY_DIR) + "/set_not_media.mkv";
  std::ofstream(path) << std::string(4096, 'x');
  return path;
}

class TProgramRun : public TChildProgram {
 public:
  TProgramRun(const std::string& program, const std::string& media)
      : TChildProgram({program, "--autoexit", "--audio-driver", "dummy", media},
                      program.substr(program.rfind('/') + 1)) {}
};

// Runs `program` on `media` to its end; its exit status, -1 when it did not
// end within two minutes.
int RunToTheEnd(TProgramRun& run) {
  if (!PollUntil([&] { return run.Exited(); }, 120000)) return -1;
  return run.ExitCode();
}

class ProgramsMediaSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(EnsureXServer(), "");
    ASSERT_TRUE(TestDisplayOpen());
    // The subtitle clip is encoded through the suite's own bindings.
    ASSERT_TRUE(player_.LoadAVLib("")) << player_.LastErrorMessage();
  }
  DIRUzurad player_;
};

}  // namespace

TEST_F(ProgramsMediaSetTest, EachProgramPlaysEveryKindToTheEndOrShowsItsError) {
  for (const TMedia& media : PlayableMedia()) {
    ASSERT_FALSE(media.File.empty()) << media.Kind;
    for (const char* program : {PANELPLAY_PATH, BITMAPPLAY_PATH}) {
      SCOPED_TRACE(std::string(program) + " on " + media.Kind);
      TProgramRun run(program, media.File);
      EXPECT_EQ(RunToTheEnd(run), 0) << run.Stderr();
    }
  }

  // Opens that fail: a file that is no media (both), a URL nobody serves
  // (bitmapplay; panelplay serves files only).
  const std::string bad = NotMedia();
  for (const char* program : {PANELPLAY_PATH, BITMAPPLAY_PATH}) {
    const std::string name = std::string(program).substr(std::string(program).rfind('/') + 1);
    SCOPED_TRACE(name);
    TProgramRun run(program, bad);
    EXPECT_EQ(RunToTheEnd(run), 1);
    const std::string error = run.Stderr();
    EXPECT_NE(error.find(name + ": " + bad + ": "), std::string::npos) << error;
    EXPECT_EQ(error.find("memory:"), std::string::npos) << error;
  }
  const std::string url = "http://127.0.0.1:9/none.mkv";
  TProgramRun run(BITMAPPLAY_PATH, url);
  EXPECT_EQ(RunToTheEnd(run), 1);
  EXPECT_NE(run.Stderr().find("bitmapplay: " + url + ": "), std::string::npos) << run.Stderr();
}
