// Teardown at any moment. Destroying a player, stopping it or opening again
// while its open is blocked (a server that accepts and never answers, over
// tcp:// and http://; a FIFO without a writer) cancels the open at once;
// teardown while playing, paused, right after a seek or an open, and a stop
// from inside an event handler return promptly. Nothing freed is touched
// (the sanitizer builds run these), and no thread, socket or descriptor is
// left behind. The time bounds only tell a cancelled open from one that ran
// into its minute-long time-out.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "tests/engine/playback_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/process_resources.h"
#include "tests/support/test_servers.h"

namespace {

constexpr int64_t kSecond = 1000000;
// Half the Timeout used here: what tells a cancelled open from one that ran
// into its time-out, however busy the machine (not a measurement of speed).
constexpr int64_t kPromptMs = 30000;

int64_t MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// Times one call in milliseconds.
int64_t TimeMs(const std::function<void()>& call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  return MsSince(start);
}

// An input whose open blocks: a silent server, or a FIFO nobody writes.
class TBlockedInput {
 public:
  enum TKind { bkTcp, bkHttp, bkFifo };

  explicit TBlockedInput(TKind kind) : kind_(kind) {
    if (kind == bkFifo) {
      fifo_ = std::string(TEST_BINARY_DIR) + "/teardown_fifo_" + std::to_string(::getpid());
      std::filesystem::remove(fifo_);
      ::mkfifo(fifo_.c_str(), 0600);
    } else {
      server_ = std::make_unique<TSilentServer>();
    }
  }
  ~TBlockedInput() {
    if (!fifo_.empty()) std::filesystem::remove(fifo_);
  }

  std::string Url() const {
    switch (kind_) {
      case bkTcp: return server_->Url("tcp");
      case bkHttp: return server_->Url("http", "/clip.mkv");
      case bkFifo: return fifo_;
    }
    return "";
  }
  // The open is inside its blocking call (the server has the connection; a
  // FIFO open blocks at once).
  bool WaitUntilBlocked() const {
    if (!server_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      return true;
    }
    return WaitUntil([&] { return server_->Accepted() > 0; }, 10000);
  }
  // The player's side of the connection was closed.
  bool ConnectionsClosed() const {
    return !server_ || WaitUntil([&] { return server_->OpenConnections() == 0; }, 5000);
  }

 private:
  TKind kind_;
  std::unique_ptr<TSilentServer> server_;
  std::string fifo_;
};

std::string KindName(const ::testing::TestParamInfo<TBlockedInput::TKind>& info) {
  switch (info.param) {
    case TBlockedInput::bkTcp: return "Tcp";
    case TBlockedInput::bkHttp: return "Http";
    case TBlockedInput::bkFifo: return "Fifo";
  }
  return "Unknown";
}

// What the process holds once a player has come and gone (SDL, the logger
// and the libraries stay).
struct TResources {
  int Threads = ThreadCount();
  int Fds = OpenFdCount();
};

// Threads and descriptors come back to `before` (threads end shortly after
// the call that let them go).
void ExpectNothingLeft(const TResources& before) {
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= before.Threads; }, 5000))
      << ThreadCount() << " threads, " << before.Threads << " before";
  EXPECT_TRUE(WaitUntil([&] { return OpenFdCount() <= before.Fds; }, 5000))
      << OpenFdCount() << " descriptors, " << before.Fds << " before";
}

class TeardownTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    if (HasFatalFailure()) return;
    clip_ = AVClip3s();
    ASSERT_FALSE(clip_.empty());
    // One playback first, so SDL and the libraries' lazily made state count
    // as the baseline.
    THeadlessPlayer warmUp;
    warmUp.SetTriggerEventInMainThread(false);
    ASSERT_TRUE(warmUp.OpenMedia(clip_, 0, false, true)) << warmUp.LastErrorMessage();
    warmUp.Stop(true);
  }

  // Plays clip_ on `player` until a position past 0.3 s was reported.
  void ExpectPlays(THeadlessPlayer& player, TPlaybackRecorder& recorder) {
    ASSERT_TRUE(player.OpenMedia(clip_, 0, false, true)) << player.LastErrorMessage();
    EXPECT_TRUE(recorder.WaitForPosition(kSecond * 3 / 10, 10000));
  }

  std::string clip_;
};

class BlockedOpenTest : public TeardownTest,
                        public ::testing::WithParamInterface<TBlockedInput::TKind> {
 protected:
  // A player opening the blocked input in the background, with a minute of
  // Timeout so only a cancel ends it.
  void StartBlockedOpen(THeadlessPlayer& player, TPlaybackRecorder& recorder,
                        const TBlockedInput& input) {
    recorder.Attach(player);
    player.SetTriggerEventInMainThread(false);
    player.SetTimeout(60000);
    ASSERT_TRUE(player.OpenMedia(input.Url(), 0, false, false)) << player.LastErrorMessage();
    ASSERT_TRUE(input.WaitUntilBlocked());
  }
};

}  // namespace

// The application closes its window during a slow open: the destructor
// cancels the open instead of waiting for it, and no thread of the player
// reads it afterwards.
TEST_P(BlockedOpenTest, DestroyingThePlayerCancelsTheOpen) {
  TBlockedInput input(GetParam());
  // The server's own thread and sockets are there before and after.
  const TResources before;
  {
    TLogCapture log;
    TPlaybackRecorder recorder;
    auto player = std::make_unique<THeadlessPlayer>();
    StartBlockedOpen(*player, recorder, input);
    const int64_t ms = TimeMs([&] { player.reset(); });
    EXPECT_LT(ms, kPromptMs) << "the destructor waited for the open";
    std::printf("destroyed a player blocked in its open in %lld ms\n", static_cast<long long>(ms));
    EXPECT_TRUE(log.Contains(llInfo, "connecting/reading canceled") ||
                log.Contains(llInfo, "connecting/reading broken") || GetParam() == TBlockedInput::bkFifo);
  }
  EXPECT_TRUE(input.ConnectionsClosed());
  ExpectNothingLeft(before);
}

// Stop(True) ends the blocked open (OnOpenFailed, the cancel named in
// LastErrorMessage), and the player plays the next file.
TEST_P(BlockedOpenTest, StopCancelsTheOpenAndThePlayerPlaysOn) {
  TBlockedInput input(GetParam());
  // The server's own thread and sockets are there before and after.
  const TResources before;
  {
    TPlaybackRecorder recorder;
    THeadlessPlayer player;
    StartBlockedOpen(player, recorder, input);
    const int64_t ms = TimeMs([&] { player.Stop(true); });
    EXPECT_LT(ms, kPromptMs);
    ASSERT_TRUE(WaitUntil(
        [&] { return recorder.OpenFailures() == 1 && !EngineOf(player).Opening(); }, 5000));
    EXPECT_NE(player.LastErrorMessage().find("canceled"), std::string::npos)
        << player.LastErrorMessage();
    EXPECT_TRUE(input.ConnectionsClosed());
    ExpectPlays(player, recorder);
    EXPECT_EQ(recorder.OpenFailures(), 1);
  }
  ExpectNothingLeft(before);
}

// A new open while the previous one is blocked replaces it at once.
TEST_P(BlockedOpenTest, OpeningAgainReplacesTheBlockedOpen) {
  TBlockedInput input(GetParam());
  // The server's own thread and sockets are there before and after.
  const TResources before;
  {
    TPlaybackRecorder recorder;
    THeadlessPlayer player;
    StartBlockedOpen(player, recorder, input);
    bool opened = false;
    const int64_t ms = TimeMs([&] { opened = player.OpenMedia(clip_, 0, false, true); });
    ASSERT_TRUE(opened) << player.LastErrorMessage();
    EXPECT_LT(ms, kPromptMs);
    EXPECT_TRUE(recorder.WaitForPosition(kSecond * 3 / 10, 10000));
    EXPECT_EQ(recorder.OpenFailures(), 1);
    EXPECT_TRUE(input.ConnectionsClosed());
  }
  ExpectNothingLeft(before);
}

INSTANTIATE_TEST_SUITE_P(Inputs, BlockedOpenTest,
                         ::testing::Values(TBlockedInput::bkTcp, TBlockedInput::bkHttp,
                                           TBlockedInput::bkFifo),
                         KindName);

// Destruction in every phase of a playback returns promptly and leaves
// nothing behind.
TEST_F(TeardownTest, DestroyingInAnyPhaseLeavesNothing) {
  const TResources before;
  const struct {
    const char* name;
    std::function<void(THeadlessPlayer&, TPlaybackRecorder&)> reach;
  } phases[] = {
      {"right after a background open",
       [&](THeadlessPlayer& p, TPlaybackRecorder&) { ASSERT_TRUE(p.OpenMedia(clip_, 0, false, false)); }},
      {"playing", [&](THeadlessPlayer& p, TPlaybackRecorder& r) { ExpectPlays(p, r); }},
      {"right after a seek",
       [&](THeadlessPlayer& p, TPlaybackRecorder& r) {
         ExpectPlays(p, r);
         p.Seek(2 * kSecond, 0, false);
       }},
      {"paused",
       [&](THeadlessPlayer& p, TPlaybackRecorder& r) {
         ExpectPlays(p, r);
         p.Pause();
       }},
      {"at the end",
       [&](THeadlessPlayer& p, TPlaybackRecorder& r) {
         ExpectPlays(p, r);
         ASSERT_TRUE(r.WaitForState(psEnd));
       }},
  };
  for (const auto& phase : phases) {
    SCOPED_TRACE(phase.name);
    TPlaybackRecorder recorder;
    auto player = std::make_unique<THeadlessPlayer>();
    recorder.Attach(*player);
    player->SetTriggerEventInMainThread(false);
    phase.reach(*player, recorder);
    EXPECT_LT(TimeMs([&] { player.reset(); }), kPromptMs);
  }
  ExpectNothingLeft(before);
}

// Stop(True) from inside OnState (the notification thread) and from inside
// OnOpenFailed (the fail thread) returns, and the player plays on.
TEST_F(TeardownTest, StopFromInsideAHandlerReturns) {
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetTriggerEventInMainThread(false);
  std::atomic<int> stopsInHandlers{0};
  player.OnState = [&](TFFBasePlayer* sender, TPlayState state) {
    if (state == psPlay && stopsInHandlers.load() == 0) {
      sender->Stop(true);
      stopsInHandlers.fetch_add(1);
    }
  };
  player.OnOpenFailed = [&](TFFBasePlayer* sender) {
    sender->Stop(true);
    stopsInHandlers.fetch_add(1);
  };
  ASSERT_TRUE(player.OpenMedia(clip_, 0, false, true));
  ASSERT_TRUE(WaitUntil([&] { return stopsInHandlers.load() == 1; }, 10000));
  ASSERT_TRUE(WaitUntil([&] { return EngineOf(player).CurrentVideoState() == nullptr; }, 10000));
  ASSERT_TRUE(player.OpenMedia(std::string(TEST_BINARY_DIR) + "/no_such_clip.mkv", 0, false, false));
  ASSERT_TRUE(WaitUntil([&] { return stopsInHandlers.load() == 2 && !EngineOf(player).Opening(); },
                        10000));
  recorder.Attach(player);
  ExpectPlays(player, recorder);
}
