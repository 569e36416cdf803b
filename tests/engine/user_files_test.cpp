// Files a user will hit: a zero-byte file, a folder, a missing file, a
// name too long for the player and files that decode nothing fail with a
// clear text; a path with spaces and non-ASCII characters and a long path
// play; a file deleted or cut short while it plays ends without a hang.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "tests/engine/playback_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kSecond = 1000000;

class UserFilesTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    if (HasFatalFailure()) return;
    clip_ = AVClip3s();
    ASSERT_FALSE(clip_.empty());
    root_ = fs::path(TEST_BINARY_DIR) / ("user_files_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A copy of the clip at root_/relative (folders made as needed).
  std::string CopyOfClip(const std::string& relative) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    fs::copy_file(clip_, path, fs::copy_options::overwrite_existing);
    return path.string();
  }

  std::string clip_;
  fs::path root_;
};

}  // namespace

TEST_F(UserFilesTest, UnplayableFilesFailWithAClearText) {
  const std::string empty = (root_ / "empty.mkv").string();
  std::ofstream{empty};
  const std::string folder = (root_ / "a folder.mkv").string();
  fs::create_directories(folder);
  const std::string tooLong = (root_ / std::string(1100, 'x')).string();
  const struct {
    const char* name;
    std::string file;
    std::string text;
  } cases[] = {
      {"zero bytes", empty, "Invalid data found when processing input"},
      {"a folder", folder, "Is a directory"},
      {"missing", (root_ / "missing.mkv").string(), "No such file or directory"},
      {"name too long", tooLong, "The file name is too long."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordedPlayer recorded;
    THeadlessPlayer& player = recorded.Player;
    TPlaybackRecorder& recorder = recorded.Recorder;
    // Refused at once (OpenMedia False), or failed in the background
    // (OnOpenFailed).
    if (player.OpenMedia(c.file, 0, false, false)) {
      ASSERT_TRUE(WaitUntil(
          [&] { return recorder.OpenFailures() > 0 && !EngineOf(player).Opening(); }, 10000));
    }
    EXPECT_NE(player.LastErrorMessage().find(c.text), std::string::npos) << player.LastErrorMessage();
    EXPECT_EQ(recorder.CountState(psPlay), 0);
  }
}

// Files that open but give nothing to decode: a Matroska file cut inside
// the first block of its first cluster, a JPEG cut to 107 bytes, a PNG cut
// after its header, an MP4 (index first) cut where its media data begins. The playback
// ends with a text that says so and no end of the media.
TEST_F(UserFilesTest, FilesThatDecodeNothingFailWithAClearText) {
  const auto cutCopy = [&](const std::string& source, const std::string& name, size_t size) {
    const std::string path = (root_ / name).string();
    fs::copy_file(source, path, fs::copy_options::overwrite_existing);
    fs::resize_file(path, size);
    return path;
  };
  std::ifstream clip(clip_, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(clip)), std::istreambuf_iterator<char>());
  const size_t firstCluster = bytes.find("\x1F\x43\xB6\x75");
  ASSERT_NE(firstCluster, std::string::npos);
  const std::string picture =
      MakeMedia("user_files_picture.jpg", "-f lavfi -i testsrc=size=64x48 -frames:v 1");
  ASSERT_FALSE(picture.empty());
  const std::string png =
      MakeMedia("user_files_picture.png", "-f lavfi -i testsrc=size=64x48 -frames:v 1");
  ASSERT_FALSE(png.empty());
  const std::string mp4 =
      MakeMedia("user_files_faststart.mp4",
                "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 -c:v libx264 "
                "-preset ultrafast -pix_fmt yuv420p -movflags +faststart");
  ASSERT_FALSE(mp4.empty());
  std::ifstream mp4File(mp4, std::ios::binary);
  const std::string mp4Bytes((std::istreambuf_iterator<char>(mp4File)),
                             std::istreambuf_iterator<char>());
  const size_t mediaData = mp4Bytes.find("mdat");
  ASSERT_NE(mediaData, std::string::npos);
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"Matroska cut in its first block", cutCopy(clip_, "cut.mkv", firstCluster + 64)},
      {"JPEG of 107 bytes", cutCopy(picture, "cut.jpg", 107)},
      {"PNG cut after its header", cutCopy(png, "cut.png", 60)},
      {"MP4 cut at the start of its media data", cutCopy(mp4, "cut.mp4", mediaData + 32)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordedPlayer recorded;
    THeadlessPlayer& player = recorded.Player;
    TPlaybackRecorder& recorder = recorded.Recorder;
    player.SetEndAction(1);
    ASSERT_TRUE(player.OpenMedia(c.file, 0, false, true)) << player.LastErrorMessage();
    ASSERT_TRUE(recorder.WaitForState(psStop, 10000)) << "the playback did not end";
    EXPECT_EQ(recorder.CountState(psEnd), 0);
    EXPECT_EQ(player.LastErrorMessage(),
              "Nothing could be decoded from \"" + c.file + "\": no picture and no sound.");
  }
}

// Names the player takes as they are: spaces, non-ASCII characters, a path
// of nearly 1000 characters.
TEST_F(UserFilesTest, UnusualPathsPlay) {
  std::string deep;
  for (int i = 0; i < 4; ++i) deep += std::string(200, 'd' + i) + "/";
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"spaces and non-ASCII", CopyOfClip("a folder with spaces/clip été über 日本.mkv")},
      {"long path", CopyOfClip(deep + "clip.mkv")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordedPlayer recorded;
    THeadlessPlayer& player = recorded.Player;
    ASSERT_TRUE(player.OpenMedia(c.file, 0, false, true)) << player.LastErrorMessage();
    EXPECT_TRUE(recorded.Recorder.WaitForPosition(kSecond / 2, 10000));
    EXPECT_EQ(player.FileName(), c.file);
  }
}

// Deleted while playing: the open file plays to its end. Cut short while
// playing: what is left plays and the playback ends (end or read error),
// without hanging.
TEST_F(UserFilesTest, FilesChangedWhilePlayingEnd) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> change;
    bool wholeClip;
  } cases[] = {
      {"deleted", [](const std::string& file) { fs::remove(file); }, true},
      {"cut short",
       [](const std::string& file) { fs::resize_file(file, fs::file_size(file) / 3); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = CopyOfClip(std::string(c.name) + ".mkv");
    TRecordedPlayer recorded;
    THeadlessPlayer& player = recorded.Player;
    TPlaybackRecorder& recorder = recorded.Recorder;
    player.SetEndAction(1);
    ASSERT_TRUE(player.OpenMedia(file, 0, false, true)) << player.LastErrorMessage();
    ASSERT_TRUE(recorder.WaitForPosition(kSecond / 5, 10000));
    c.change(file);
    ASSERT_TRUE(recorder.WaitForState(psStop, 10000)) << "the playback did not end";
    if (c.wholeClip) {
      EXPECT_EQ(recorder.CountState(psEnd), 1);
      EXPECT_GE(recorder.LastPosition(), 2900 * 1000);
    }
  }
}
