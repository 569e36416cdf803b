// Network faults, with local servers on 127.0.0.1 that the tests start and
// stop: a server that accepts and never answers, a refused connection, one
// that sends garbage, and one that sends the first half of a valid clip and
// then stalls. Each ends within the Timeout with a text that says what
// happened (OnOpenFailed, or a read error that ends the playback without
// psEnd), and the player's side of every connection is closed afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/player/player_internals.h"
#include "tests/engine/playback_fixture.h"
#include "tests/support/test_servers.h"

namespace {

constexpr int64_t kSecond = 1000000;
constexpr int kTimeoutMs = 1000;
// A guard against hanging: the Timeout plus the time to set up and tear down.
constexpr uint32_t kEndedWithinMs = kTimeoutMs + 4000;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string HttpHeader() {
  return "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n";
}

// A player on `url` with a short Timeout, its events recorded.
class TNetworkPlayback {
 public:
  explicit TNetworkPlayback(const std::string& url) {
    player_.SetTimeout(kTimeoutMs);
    started_ = player_.OpenMedia(url, 0, false, false);
  }
  bool Started() const { return started_; }
  // The open failed, or the playback stopped.
  bool WaitForEnd() {
    return WaitUntil(
        [&] {
          return (recorder_.OpenFailures() > 0 && !Internals(player_).Opening()) ||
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
  TByteServer silent;
  TByteServer garbage("", TByteServer::arGarbage);
  TByteServer httpGarbage(HttpHeader(), TByteServer::arGarbage);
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      TNetworkPlayback playback(c.url);
      ASSERT_TRUE(playback.Started()) << playback.Player().LastErrorMessage();
      ASSERT_TRUE(playback.WaitForEnd()) << "no end within the Timeout";
      EXPECT_EQ(playback.Recorder().OpenFailures(), 1);
      EXPECT_EQ(playback.Recorder().CountState(psPlay), 0);
      const std::string message = playback.Player().LastErrorMessage();
      EXPECT_NE(message.find(c.text), std::string::npos) << message;
      EXPECT_NE(message.find("127.0.0.1"), std::string::npos) << message;
    }
    if (c.server) {
      EXPECT_TRUE(WaitUntil([&] { return c.server->OpenConnections() == 0; }, 5000));
    }
  }
}

// A valid header and half the clip, then silence: the first half plays,
// then the read error ends the playback with the time-out named, and no
// psEnd pretends the media ended.
TEST_F(PlaybackTest, StallDuringPlaybackEndsAsAReadError) {
  const std::string clip = AVClip3s();
  ASSERT_FALSE(clip.empty());
  const std::string bytes = FileBytes(clip);
  const std::string half = bytes.substr(0, bytes.size() / 2);
  TByteServer tcp(half);
  TByteServer http(HttpHeader() + half);
  const struct {
    const char* name;
    std::string url;
    TByteServer& server;
  } cases[] = {{"tcp", tcp.Url("tcp"), tcp}, {"http", http.Url("http", "/clip.mkv"), http}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      TNetworkPlayback playback(c.url);
      ASSERT_TRUE(playback.Started());
      ASSERT_TRUE(WaitUntil([&] { return playback.Recorder().CountState(psPlay) > 0; }, 10000))
          << playback.Player().LastErrorMessage();
      ASSERT_TRUE(WaitUntil([&] { return playback.Recorder().CountState(psStop) > 0; },
                            3 * kSecond / 1000 + kEndedWithinMs));
      EXPECT_EQ(playback.Recorder().CountState(psEnd), 0);
      EXPECT_GT(playback.Recorder().LastPosition(), kSecond / 2);
      const std::string message = playback.Player().LastErrorMessage();
      EXPECT_EQ(message, "error while reading file " + c.url + ": connecting/reading timeout");
    }
    EXPECT_TRUE(WaitUntil([&] { return c.server.OpenConnections() == 0; }, 5000));
  }
}
