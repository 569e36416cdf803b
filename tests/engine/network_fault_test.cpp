// Network faults, with local servers on 127.0.0.1 that the tests start and
// stop: a server that accepts and never answers, a refused connection, one
// that sends garbage, and ones that send the start of a valid clip and then
// stall. Each ends within the Timeout with a text that says what happened
// (OnOpenFailed, or a read error that ends the playback without psEnd), and
// the player's side of every connection is closed afterwards.

#include <gtest/gtest.h>

#include <string>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "tests/engine/playback_fixture.h"
#include "tests/engine/stalled_media.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_servers.h"

namespace {

constexpr int64_t kSecond = 1000000;
constexpr int kTimeoutMs = 1000;
// A guard against hanging: the Timeout plus the time to set up and tear down.
constexpr uint32_t kEndedWithinMs = kTimeoutMs + 4000;

std::string HttpHeader() {
  return "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n";
}

// A player on `url` with a short Timeout, its events recorded.
class TNetworkPlayback {
 public:
  explicit TNetworkPlayback(const std::string& url, int timeoutMs = kTimeoutMs) {
    player_.SetTimeout(timeoutMs);
    started_ = player_.OpenMedia(url, 0, false, false);
  }
  bool Started() const { return started_; }
  // The open failed, or the playback stopped.
  bool WaitForEnd() {
    return WaitUntil(
        [&] {
          return (recorder_.OpenFailures() > 0 && !EngineOf(player_).Opening()) ||
                 recorder_.CountState(psStop) > 0;
        },
        kEndedWithinMs);
  }
  THeadlessPlayer& Player() { return player_; }
  TPlaybackRecorder& Recorder() { return recorder_; }

 private:
  TRecordedPlayer recorded_;
  THeadlessPlayer& player_ = recorded_.Player;
  TPlaybackRecorder& recorder_ = recorded_.Recorder;
  bool started_ = false;
};

}  // namespace

// Servers that never deliver a playable stream: the open fails with its
// reason.
TEST_F(PlaybackTest, NetworkFailuresNameTheirCause) {
  const std::string mp4 = FileBytes(StreamableClip10s("mp4"));
  const std::string mkv = FileBytes(StreamableClip10s("mkv"));
  const std::string flv = FileBytes(StreamableClip10s("flv"));
  ASSERT_TRUE(!mp4.empty() && !mkv.empty() && !flv.empty());
  TByteServer silent;
  TByteServer garbage("", TByteServer::arGarbage);
  TByteServer httpGarbage(HttpHeader(), TByteServer::arGarbage);
  // A valid start, then nothing: the demuxers report the interrupted read
  // as the end of the file or invalid data.
  TByteServer mp4Header(HttpHeader() + mp4.substr(0, 3000));
  TByteServer mp4Cut(mp4.substr(0, 300));
  TByteServer mkvHeader(HttpHeader() + mkv.substr(0, 300));
  TByteServer flvHeader(flv.substr(0, 3000));
  const struct {
    const char* name;
    std::string url;
    std::string text;
    TByteServer* server;
  } cases[] = {
      {"tcp, never answers", silent.Url("tcp"), "connecting/reading timeout", &silent},
      {"http, never answers", silent.Url("http", "/clip.mkv"), "connecting/reading timeout", &silent},
      {"tcp, refused", "tcp://127.0.0.1:" + std::to_string(ClosedPort()), "Connection refused",
       nullptr},
      {"tcp, garbage", garbage.Url("tcp"), "Invalid data found when processing input", &garbage},
      {"http, garbage", httpGarbage.Url("http", "/clip.mkv"),
       "Invalid data found when processing input", &httpGarbage},
      {"http, mp4 index, then stalls", mp4Header.Url("http", "/clip.mp4"),
       "connecting/reading timeout", &mp4Header},
      {"tcp, mp4 index cut short, then stalls", mp4Cut.Url("tcp"), "connecting/reading timeout",
       &mp4Cut},
      {"http, mkv header, then stalls", mkvHeader.Url("http", "/clip.mkv"),
       "connecting/reading timeout", &mkvHeader},
      {"tcp, flv header and a picture, then stalls", flvHeader.Url("tcp"),
       "connecting/reading timeout", &flvHeader},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      TLogCapture log;
      TNetworkPlayback playback(c.url);
      ASSERT_TRUE(playback.Started()) << playback.Player().LastErrorMessage();
      ASSERT_TRUE(playback.WaitForEnd()) << "no end within the Timeout";
      EXPECT_EQ(playback.Recorder().OpenFailures(), 1);
      EXPECT_EQ(playback.Recorder().CountState(psPlay), 0);
      const std::string message = playback.Player().LastErrorMessage();
      EXPECT_NE(message.find(c.text), std::string::npos) << message;
      EXPECT_NE(message.find("127.0.0.1"), std::string::npos) << message;
      EXPECT_TRUE(log.Contains(llError, message)) << message;
    }
    if (c.server) {
      EXPECT_TRUE(WaitUntil([&] { return c.server->OpenConnections() == 0; }, 5000));
    }
  }
}

// The start of a clip, then silence: what came plays, the position holds
// where the data stopped (it does not run on to the media's length), and the
// read that waited one Timeout ends the playback with the time-out named; no
// psEnd pretends the media ended. The demuxers turn the interrupted read
// into a packet cut short, the end of the file or invalid data.
TEST_F(PlaybackTest, StallDuringPlaybackEndsOnTheTimeoutWhereTheDataStopped) {
  constexpr int kStallTimeoutMs = 2000;
  // Some margin past the data's last whole packet (the clock's step).
  constexpr int64_t kPastTheData = kSecond / 2;
  const struct {
    const char* name;
    const char* container;
    bool sound;
    const char* scheme;
  } cases[] = {
      {"mp4 over http", "mp4", true, "http"},
      {"mp4 over tcp", "mp4", true, "tcp"},
      {"mp4 without sound over tcp", "mp4", false, "tcp"},
      {"mkv over http", "mkv", true, "http"},
      {"mkv without sound over http", "mkv", false, "http"},
      {"flv over tcp", "flv", true, "tcp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string clip = StreamableClip10s(c.container, c.sound);
    const std::string bytes = FileBytes(clip);
    ASSERT_FALSE(bytes.empty());
    const std::string served = bytes.substr(0, bytes.size() * 35 / 100);
    const int64_t dataEnd = MediaTimeWithinBytes(clip, static_cast<int64_t>(served.size()));
    ASSERT_GT(dataEnd, kSecond);
    const bool http = std::string(c.scheme) == "http";
    TByteServer server(http ? HttpHeader() + served : served);
    const std::string url = server.Url(c.scheme, http ? "/clip" : "");
    {
      TLogCapture log;
      TNetworkPlayback playback(url, kStallTimeoutMs);
      ASSERT_TRUE(playback.Started());
      ASSERT_TRUE(WaitUntil([&] { return playback.Recorder().CountState(psStop) > 0; }, 60000))
          << "the stalled playback never ended";
      EXPECT_EQ(playback.Recorder().CountState(psEnd), 0);
      const std::string message = playback.Player().LastErrorMessage();
      EXPECT_EQ(message, "error while reading file " + url + ": connecting/reading timeout");
      EXPECT_TRUE(log.Contains(llError, message));
      // One wait of one Timeout, not a second one after a read that took
      // the stall for the end of the file.
      EXPECT_EQ(log.Count(llInfo, "connecting/reading timeout"), 1);
      const int64_t position = playback.Recorder().LastPosition();
      EXPECT_GT(position, kSecond / 2) << "the part that came did not play";
      EXPECT_LE(position, dataEnd + kPastTheData) << "the data stopped at " << dataEnd;
    }
    EXPECT_TRUE(WaitUntil([&] { return server.OpenConnections() == 0; }, 5000));
  }
}
