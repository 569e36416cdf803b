// The players called back from inside their own event handlers: every
// operation (open another file, stop, seek, pause, a property setter,
// destroying the player) from inside OnState, OnPosition, OnOpenFailed and
// the bitmap player's display events, with the events on the main thread
// and on the engine's threads, for both output back ends (the SDL player in
// a pop-up on SDL's dummy video driver, the bitmap player). Each case must
// return from the handler and then show the operation's effect: the other
// file plays, the playback ends, the position jumps, the playback pauses,
// the setting holds, the player is gone (AddressSanitizer watches what its
// threads do afterwards).
//
// Threads: the test runs on the main thread and serves its calls while it
// waits; the handlers run on the main thread or on the notification / fail
// thread. The player pointer is atomic: a handler on a worker may destroy
// the player while the test looks at it.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bitmapout/bitmap_output.h"
#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "sdlout/sdl_output.h"
#include "tests/engine/playback_fixture.h"

namespace {

enum class TBackEnd { kSDL, kBitmap };
enum class THandler { kStatePlay, kStateStop, kPosition, kOpenFailed, kDisplayVideo, kDisplayAudio };
enum class TOperation { kOpen, kStop, kSeek, kPause, kSetter, kDestroy };

const char* Name(THandler handler) {
  switch (handler) {
    case THandler::kStatePlay: return "OnState(psPlay)";
    case THandler::kStateStop: return "OnState(psStop)";
    case THandler::kPosition: return "OnPosition";
    case THandler::kOpenFailed: return "OnOpenFailed";
    case THandler::kDisplayVideo: return "OnDisplayVideo";
    case THandler::kDisplayAudio: return "OnDisplayAudio";
  }
  return "";
}

const char* Name(TOperation operation) {
  switch (operation) {
    case TOperation::kOpen: return "Open";
    case TOperation::kStop: return "Stop";
    case TOperation::kSeek: return "Seek";
    case TOperation::kPause: return "Pause";
    case TOperation::kSetter: return "SetAudioVolume";
    case TOperation::kDestroy: return "destroy";
  }
  return "";
}

constexpr int64_t kSeekTarget = 20000000;  // µs into the 30 s clip

struct TReentrancyParam {
  TBackEnd BackEnd;
  bool MainThreadEvents;
};

std::string ParamName(const ::testing::TestParamInfo<TReentrancyParam>& info) {
  return std::string(info.param.BackEnd == TBackEnd::kSDL ? "SDL" : "Bitmap") +
         (info.param.MainThreadEvents ? "MainThread" : "WorkerThreads");
}

class HandlerReentrancyTest : public PlaybackTest,
                              public ::testing::WithParamInterface<TReentrancyParam> {
 protected:
  void TearDown() override { delete player_.exchange(nullptr); }

  void RunCase(THandler handler, TOperation operation);

  // A new player for one case (the last one's goes), with the parameter's
  // delivery; the case's marks start again.
  TFFBasePlayer* StartCase() {
    delete player_.exchange(nullptr);
    fired_ = false;
    returned_ = false;
    TFFBasePlayer* player = MakePlayer();
    player_.store(player);
    player->SetTriggerEventInMainThread(GetParam().MainThreadEvents);
    return player;
  }

  TFFBasePlayer* MakePlayer() {
    if (GetParam().BackEnd == TBackEnd::kSDL) {
      auto* player = new TRIZovedi;
      player->SetAudioDriver("dummy");
      player->SetVideoDriver("dummy");
      return player;
    }
    auto* player = new DIRUzurad;
    player->SetAudioDriver("dummy");
    return player;
  }

  // What the case's handler does, once: the operation on the player.
  void Operate(TFFBasePlayer* player, TOperation operation) {
    switch (operation) {
      case TOperation::kOpen:
        open_result_ = player->OpenMedia(other_file_, 0, false, false);
        break;
      case TOperation::kStop:
        player->Stop(true);
        break;
      case TOperation::kSeek:
        player->Seek(kSeekTarget, 0, false);
        break;
      case TOperation::kPause:
        player->Pause();
        break;
      case TOperation::kSetter:
        player->SetAudioVolume(17);
        break;
      case TOperation::kDestroy:
        delete player_.exchange(nullptr);
        break;
    }
  }

  // Runs the operation the first time `fire` holds, then notes the return.
  void MaybeOperate(TFFBasePlayer* player, TOperation operation, bool fire) {
    if (!fire || fired_.exchange(true)) return;
    Operate(player, operation);
    returned_.store(true);
  }

  void AssignHandlers(TFFBasePlayer* player, THandler handler, TOperation operation) {
    player->OnFileOpen = [this](TFFBasePlayer* sender, int64_t, int, int, int&, int&) {
      std::lock_guard<std::mutex> guard(lock_);
      opened_.push_back(sender->FileName());
    };
    player->OnState = [this, handler, operation](TFFBasePlayer* sender, TPlayState state) {
      {
        std::lock_guard<std::mutex> guard(lock_);
        states_.push_back(state);
      }
      MaybeOperate(sender, operation,
                   (handler == THandler::kStatePlay && state == psPlay) ||
                       (handler == THandler::kStateStop && state == psStop));
    };
    player->OnPosition = [this, handler, operation](TFFBasePlayer* sender, int64_t pts) {
      MaybeOperate(sender, operation, handler == THandler::kPosition && pts >= 0);
    };
    player->OnOpenFailed = [this, handler, operation](TFFBasePlayer* sender) {
      MaybeOperate(sender, operation, handler == THandler::kOpenFailed);
    };
    if (auto* bitmap = dynamic_cast<TCustomPlayerX*>(player)) {
      bitmap->OnDisplayVideo = [this, handler, operation](TFFBasePlayer* sender, TBitmap*, float,
                                                          int64_t) {
        MaybeOperate(sender, operation, handler == THandler::kDisplayVideo);
      };
      bitmap->OnDisplayAudio = [this, handler, operation](TFFBasePlayer* sender, TBitmap*, float,
                                                          int64_t) {
        MaybeOperate(sender, operation, handler == THandler::kDisplayAudio);
      };
    }
  }

  bool Opened(const std::string& file) {
    std::lock_guard<std::mutex> guard(lock_);
    for (const std::string& name : opened_)
      if (name == file) return true;
    return false;
  }
  // A psPlay after the first psStop (or any psPlay when afterStop is false).
  bool PlayAfterStop(bool afterStop) {
    std::lock_guard<std::mutex> guard(lock_);
    bool stopped = !afterStop;
    for (TPlayState state : states_) {
      if (state == psStop) stopped = true;
      if (state == psPlay && stopped) return true;
    }
    return false;
  }
  int CountState(TPlayState wanted) {
    std::lock_guard<std::mutex> guard(lock_);
    int count = 0;
    for (TPlayState state : states_) count += state == wanted;
    return count;
  }

  std::atomic<TFFBasePlayer*> player_{nullptr};
  std::string other_file_;
  std::atomic<bool> fired_{false};
  std::atomic<bool> returned_{false};
  std::atomic<bool> open_result_{false};
  std::mutex lock_;
  std::vector<std::string> opened_;  // guarded by lock_
  std::vector<TPlayState> states_;   // guarded by lock_
};

void HandlerReentrancyTest::RunCase(THandler handler, TOperation operation) {
  SCOPED_TRACE(std::string(Name(operation)) + " from " + Name(handler));
  TFFBasePlayer* player = StartCase();
  open_result_ = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    opened_.clear();
    states_.clear();
  }
  // The seek needs room to jump: the long clip plays first, the short one is
  // the other file.
  const std::string first = handler == THandler::kOpenFailed ? "/nonexistent/reentrancy.mkv"
                            : handler == THandler::kStateStop ? AVClip1s()
                                                              : AVClip30s();
  other_file_ = AVClip1s() == first ? AVClip3s() : AVClip1s();

  player->SetEndAction(1);  // stop at the end (OnState(psStop) of the short clip)
  AssignHandlers(player, handler, operation);
  player->OpenMedia(first, 0, false, false);

  ASSERT_TRUE(WaitUntil([&] { return returned_.load(); }, 30000))
      << (fired_ ? "the handler did not return" : "the handler was not raised");

  const bool hadPlayback = handler != THandler::kOpenFailed && handler != THandler::kStateStop;
  switch (operation) {
    case TOperation::kOpen:
      EXPECT_TRUE(open_result_.load());
      EXPECT_TRUE(WaitUntil([&] { return Opened(other_file_); }))
          << "the other file was not opened: " << player->LastErrorMessage();
      EXPECT_TRUE(WaitUntil([&] { return player->FileName() == other_file_; }));
      // The old playback's psStop (if it had one) comes before the new one's
      // psPlay.
      EXPECT_TRUE(WaitUntil([&] { return PlayAfterStop(handler != THandler::kOpenFailed); }));
      break;
    case TOperation::kStop:
      EXPECT_TRUE(WaitUntil([&] { return !EngineOf(*player).CurrentVideoState(); }));
      if (hadPlayback) EXPECT_TRUE(WaitUntil([&] { return CountState(psStop) == 1; }));
      break;
    case TOperation::kSeek:
      if (hadPlayback)
        EXPECT_TRUE(WaitUntil([&] { return player->CurrentPTS() >= kSeekTarget - 500000; }, 15000))
            << "position " << player->CurrentPTS();
      break;
    case TOperation::kPause:
      if (hadPlayback) {
        EXPECT_TRUE(WaitUntil([&] { return CountState(psPause) == 1; }));
        EXPECT_TRUE(player->Paused());
      }
      break;
    case TOperation::kSetter:
      EXPECT_EQ(player->AudioVolume(), 17);
      break;
    case TOperation::kDestroy:
      EXPECT_EQ(player_.load(), nullptr);
      // Whatever the player's threads still do happens now.
      WaitUntil([] { return false; }, 300);
      return;
  }
  delete player_.exchange(nullptr);
}

TEST_P(HandlerReentrancyTest, EveryOperationWorksFromInsideEveryHandler) {
  std::vector<THandler> handlers{THandler::kStatePlay, THandler::kStateStop, THandler::kPosition,
                                 THandler::kOpenFailed};
  if (GetParam().BackEnd == TBackEnd::kBitmap) {
    handlers.push_back(THandler::kDisplayVideo);
    handlers.push_back(THandler::kDisplayAudio);
  }
  for (THandler handler : handlers)
    for (TOperation operation : {TOperation::kOpen, TOperation::kStop, TOperation::kSeek,
                                 TOperation::kPause, TOperation::kSetter, TOperation::kDestroy})
      RunCase(handler, operation);
}

// OnFileOpen runs inside the open it reports: an Open from there is refused
// at once with a text that says why (and OnOpenFailed), instead of waiting
// for the open that waits for the handler; the first file plays on.
TEST_P(HandlerReentrancyTest, OpenFromOnFileOpenIsRefusedAndThePlaybackGoesOn) {
  TFFBasePlayer* player = MakePlayer();
  player_.store(player);
  player->SetTriggerEventInMainThread(GetParam().MainThreadEvents);
  std::atomic<int> failures{0};
  std::atomic<bool> refused{false};
  player->OnOpenFailed = [&](TFFBasePlayer*) { ++failures; };
  player->OnFileOpen = [&](TFFBasePlayer* sender, int64_t, int, int, int&, int&) {
    if (fired_.exchange(true)) return;
    refused = !sender->OpenMedia(AVClip1s(), 0, false, false);
    returned_ = true;
  };
  player->OnPosition = [&](TFFBasePlayer*, int64_t pts) {
    if (pts > 500000) open_result_ = true;  // the first file plays on
  };
  ASSERT_TRUE(player->OpenMedia(AVClip3s(), 0, false, false));
  ASSERT_TRUE(WaitUntil([&] { return returned_.load(); }));
  EXPECT_TRUE(refused.load());
  EXPECT_EQ(failures.load(), 1);
  EXPECT_EQ(player->LastErrorMessage(),
            "Open is not possible inside OnFileOpen or OnBeforeFindStreamInfo.");
  EXPECT_TRUE(WaitUntil([&] { return open_result_.load(); }));
  EXPECT_EQ(player->FileName(), AVClip3s());
}

// OnBeforeFindStreamInfo and OnFileOpen run inside the open they report: a
// player destroyed there is gone when the handler returns, and the open
// ends after it without touching the player (AddressSanitizer watches),
// for a background and a waited open, on the read thread and on the
// opener's thread.
TEST_P(HandlerReentrancyTest, DestroyFromInsideTheOpenEndsTheOpenAfterTheHandler) {
  for (const bool beforeFindStreamInfo : {true, false})
    for (const bool inCallerThread : {false, true})
      for (const bool waited : {false, true}) {
        SCOPED_TRACE(std::string("destroy from ") +
                     (beforeFindStreamInfo ? "OnBeforeFindStreamInfo" : "OnFileOpen") +
                     (inCallerThread ? ", open in the caller's thread" : ", open on the read thread") +
                     (waited ? ", waited open" : ", background open"));
        TFFBasePlayer* player = StartCase();
        player->SetOpenInCallerThread(inCallerThread);
        std::atomic<int> events{0};
        const auto destroy = [this](TFFBasePlayer* sender) {
          MaybeOperate(sender, TOperation::kDestroy, true);
        };
        player->OnState = [this, &events](TFFBasePlayer*, TPlayState) { events += fired_; };
        player->OnOpenFailed = [this, &events](TFFBasePlayer*) { events += fired_; };
        if (beforeFindStreamInfo) {
          player->OnBeforeFindStreamInfo = [destroy](TFFBasePlayer* sender, AVFormatContext*) {
            destroy(sender);
          };
        } else {
          player->OnFileOpen = [destroy](TFFBasePlayer* sender, int64_t, int, int, int&, int&) {
            destroy(sender);
          };
        }
        const bool opened = player->OpenMedia(AVClip3s(), 0, false, waited);
        ASSERT_TRUE(WaitUntil([&] { return returned_.load(); }))
            << (fired_ ? "the handler did not return" : "the handler was not raised");
        EXPECT_EQ(player_.load(), nullptr);
        // An Open call still running the open (a waited one, or one on the
        // caller's thread) ended with the player: it opened nothing.
        if (inCallerThread || waited) {
          EXPECT_FALSE(opened);
        }
        // Whatever the open's threads still do happens now; no event of the
        // destroyed player reaches the application.
        WaitUntil([] { return false; }, 300);
        EXPECT_EQ(events.load(), 0);
      }
}

// An Open refused before any background work raises OnOpenFailed inside
// the Open call itself: a player destroyed there is gone when the call
// returns false, and the call touches it no more.
TEST_P(HandlerReentrancyTest, DestroyFromOnOpenFailedOfARefusedOpen) {
  const std::string tooLong = "/tmp/" + std::string(2000, 'n') + ".mkv";
  for (const bool nameTooLong : {true, false}) {
    SCOPED_TRACE(nameTooLong ? "file name too long" : "audio and video disabled");
    TFFBasePlayer* player = StartCase();
    if (!nameTooLong) {
      player->SetDisableAudio(true);
      player->SetDisableVideo(true);
    }
    player->OnOpenFailed = [this](TFFBasePlayer* sender) {
      MaybeOperate(sender, TOperation::kDestroy, true);
    };
    EXPECT_FALSE(player->OpenMedia(nameTooLong ? tooLong : AVClip1s(), 0, false, false));
    EXPECT_TRUE(returned_.load());
    EXPECT_EQ(player_.load(), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(BackEndsAndDeliveries, HandlerReentrancyTest,
                         ::testing::Values(TReentrancyParam{TBackEnd::kSDL, true},
                                           TReentrancyParam{TBackEnd::kSDL, false},
                                           TReentrancyParam{TBackEnd::kBitmap, true},
                                           TReentrancyParam{TBackEnd::kBitmap, false}),
                         ParamName);

}  // namespace
