// End-to-end open failures: refusals before any work, inputs that cannot be
// played, and a server that never answers (time-out and cancellation).

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/engine_test_player.h"
#include "tests/engine/playback_fixture.h"

namespace {

// A local TCP server that accepts connections and never sends a byte.
class TSilentServer {
 public:
  TSilentServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // the system picks a free port
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TSilentServer() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    for (int fd : clients_) ::close(fd);
    if (listener_ >= 0) ::close(listener_);
  }
  int Port() const { return port_; }
  int Accepted() const { return accepted_.load(); }

 private:
  void Serve() {
    while (!stop_.load()) {
      pollfd entry{listener_, POLLIN, 0};
      if (::poll(&entry, 1, 20) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      clients_.push_back(client);  // this thread only, until joined
      accepted_.fetch_add(1);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::vector<int> clients_;
  std::thread thread_;
};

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
    ASSERT_TRUE(WaitUntil([&] { return recorder.OpenFailures() > 0 && !player.Opening(); }));
    EXPECT_EQ(player.CurrentVideoState(), nullptr);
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
  ASSERT_TRUE(player.OpenMedia("tcp://127.0.0.1:" + std::to_string(server.Port()), 0, false, false));
  ASSERT_TRUE(WaitUntil([&] { return recorder.OpenFailures() > 0; }));
  EXPECT_GE(server.Accepted(), 1);
  EXPECT_TRUE(log.Contains(llInfo, "connecting/reading timeout"));
  EXPECT_EQ(player.CurrentVideoState(), nullptr);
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
  ASSERT_TRUE(player.OpenMedia("tcp://127.0.0.1:" + std::to_string(server.Port()), 0, false, false));
  ASSERT_TRUE(WaitUntil([&] { return server.Accepted() > 0; }));
  player.Stop(false);
  // Far below the minute of Timeout.
  ASSERT_TRUE(WaitUntil([&] { return recorder.OpenFailures() > 0; }, 10000));
  EXPECT_TRUE(log.Contains(llInfo, "connecting/reading canceled"));
  EXPECT_FALSE(log.Contains(llInfo, "connecting/reading timeout"));
  EXPECT_EQ(recorder.CountState(psPlay), 0);
}
