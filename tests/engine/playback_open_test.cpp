// End-to-end open failures: refusals before any work, inputs that cannot be
// played, and a server that never answers (time-out and cancellation).

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "tests/engine/engine_test_player.h"
#include "tests/engine/playback_fixture.h"
#include "tests/support/test_servers.h"


namespace {

// A Matroska file with one subtitle stream and nothing else.
std::string SubtitlesOnly() {
  const std::string srt = std::string(TEST_BINARY_DIR) + "/subs_only.srt";
  std::ofstream(srt) << "1\n00:00:00,000 --> 00:00:01,000\nNothing else\n\n";
  return MakeMedia("subs_only.mkv", "-i '" + srt + "' -c:s srt");
}

}  // namespace

// Refusals and unplayable inputs: each leaves its text in LastErrorMessage
// and raises OnOpenFailed once.
TEST_F(PlaybackTest, OpenFailuresReportTheirReason) {
  const std::string tone = Tone2s();
  ASSERT_FALSE(tone.empty());
  const struct {
    const char* name;
    std::string file;
    bool disableAudio, disableVideo, disableDisplay;
    std::string message;  // empty: any text naming the file
  } cases[] = {
      {"missing file", std::string(TEST_BINARY_DIR) + "/no_such_media.mkv", false, false, false, ""},
      {"audio only, audio disabled", tone, true, false, false,
       "There is no video stream to play while audio disabled."},
      {"audio and video disabled", tone, true, true, false,
       "Cannot disable audio and video/display at the same time."},
      {"audio and display disabled", tone, true, false, true,
       "Cannot disable audio and video/display at the same time."},
      {"subtitles only", SubtitlesOnly(), false, false, false,
       "There is no audio or video stream to play in \"" + SubtitlesOnly() + "\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPlaybackRecorder recorder;
    THeadlessPlayer player;
    recorder.Attach(player);
    player.SetTriggerEventInMainThread(false);
    player.SetDisableAudio(c.disableAudio);
    player.SetDisableVideo(c.disableVideo);
    player.SetDisableDisplay(c.disableDisplay);
    EXPECT_FALSE(player.OpenMedia(c.file, 0, false, true));
    if (c.message.empty())
      EXPECT_NE(player.LastErrorMessage().find(c.file), std::string::npos)
          << player.LastErrorMessage();
    else
      EXPECT_EQ(player.LastErrorMessage(), c.message);
    ASSERT_TRUE(
        WaitUntil([&] { return recorder.OpenFailures() > 0 && !EngineOf(player).Opening(); }));
    EXPECT_EQ(EngineOf(player).CurrentVideoState(), nullptr);
    EXPECT_EQ(recorder.FileOpens(), 0);
    EXPECT_EQ(recorder.CountState(psPlay), 0);
    EXPECT_EQ(recorder.OpenFailures(), 1);
  }
}

// A server that accepts and never answers: the open ends after Timeout.
TEST_F(PlaybackTest, SilentServerTimesOut) {
  TSilentServer server;
  ASSERT_GT(server.Port(), 0);
  TLogCapture log;
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetTriggerEventInMainThread(false);
  player.SetTimeout(500);
  ASSERT_TRUE(player.OpenMedia(server.Url("tcp"), 0, false, false));
  ASSERT_TRUE(WaitUntil([&] { return recorder.OpenFailures() > 0; }));
  EXPECT_GE(server.Accepted(), 1);
  EXPECT_TRUE(log.Contains(llInfo, "connecting/reading timeout"));
  EXPECT_EQ(EngineOf(player).CurrentVideoState(), nullptr);
  EXPECT_EQ(recorder.CountState(psPlay), 0);
}

// Stop(False) while the open waits for the silent server ends it at once,
// long before the time-out.
TEST_F(PlaybackTest, StopCancelsAPendingOpen) {
  TSilentServer server;
  ASSERT_GT(server.Port(), 0);
  TLogCapture log;
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetTriggerEventInMainThread(false);
  player.SetTimeout(60000);
  ASSERT_TRUE(player.OpenMedia(server.Url("tcp"), 0, false, false));
  ASSERT_TRUE(WaitUntil([&] { return server.Accepted() > 0; }));
  player.Stop(false);
  // Far below the minute of Timeout.
  ASSERT_TRUE(WaitUntil([&] { return recorder.OpenFailures() > 0; }, 10000));
  EXPECT_TRUE(log.Contains(llInfo, "connecting/reading canceled"));
  EXPECT_FALSE(log.Contains(llInfo, "connecting/reading timeout"));
  EXPECT_EQ(recorder.CountState(psPlay), 0);
}
