// Player skeleton: property defaults, the error report, the rule that turns
// a play state into a notification, and the rule behind
// TriggerEventInMainThread.

#include "engine/player/player_engine.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine_test_player.h"

namespace {

TEST(FFBasePlayerTest, PropertiesStartWithTheirDefaults) {
  TTestPlayer p;
  struct Row {
    const char* name;
    int64_t value, expected;
  };
  const Row rows[] = {
      {"Timeout", p.Timeout(), 30000},
      {"AutoRotate", p.AutoRotate(), 1},
      {"FindStreamInfo", p.FindStreamInfo(), 1},
      {"DecoderReorderPTS", p.DecoderReorderPTS(), -1},
      {"FrameDrop", p.FrameDrop(), -1},
      {"LowRes", p.LowRes(), 0},
      {"Fast", p.Fast(), 0},
      {"GenPTS", p.GenPTS(), 0},
      {"SeekByBytes", p.SeekByBytes(), -1},
      {"StartTime", p.StartTime(), AV_NOPTS_VALUE},
      {"PlayDuration", p.PlayDuration(), AV_NOPTS_VALUE},
      {"DisableAudio", p.DisableAudio(), 0},
      {"DisableVideo", p.DisableVideo(), 0},
      {"DisableDisplay", p.DisableDisplay(), 0},
      {"DisableSubtitle", p.DisableSubtitle(), 0},
      {"InfiniteBuffer", p.InfiniteBuffer(), -1},
      {"SyncType", p.SyncType(), 0},
      {"ScreenWidth", p.ScreenWidth(), 0},
      {"ScreenHeight", p.ScreenHeight(), 0},
      {"TriggerEventInMainThread", p.TriggerEventInMainThread(), 1},
      {"Mute", p.Mute(), 0},
      {"AudioVolume", p.AudioVolume(), 128},
      {"EOFAsEnd", p.EOFAsEnd(), 1},
      {"StopOnReadError", p.StopOnReadError(), 1},
      {"ErrorAsEnd", p.ErrorAsEnd(), 1},
      {"UseSoundTouch", p.UseSoundTouch(), 1},
      {"DisableAudioFilter", p.DisableAudioFilter(), 0},
      {"DisableVideoFilter", p.DisableVideoFilter(), 0},
      {"ReconfigureFiltersOnSeek", p.ReconfigureFiltersOnSeek(), 0},
      {"UnpauseVideoClock", p.UnpauseVideoClock(), 0},
      {"ShowMode", p.ShowMode(), 0},
      {"OpenInCallerThread", p.OpenInCallerThread(), 0},
      {"PlayState", p.PlayState(), psStop},
      {"CurrentPTS", p.CurrentPTS(), -1},
      {"CurrentBytePosition", p.CurrentBytePosition(), -1},
      {"EndAction", p.EndAction(), 0},
      {"VerticalFlip", p.VerticalFlip(), 0},
      {"PreferAudioPosition", p.PreferAudioPosition(), 0},
      {"PositionInterval", p.PositionInterval(), 30000},
      {"AudioHook", p.AudioHook(), 0},
      {"FrameHook", p.FrameHook(), 0},
      {"VideoHook", p.VideoHook(), 0},
      {"VideoStreamIndex", p.VideoStreamIndex(), -1},
      {"AudioStreamIndex", p.AudioStreamIndex(), -1},
      {"SubtitleStreamIndex", p.SubtitleStreamIndex(), -1},
      {"Paused", p.Paused(), 1},
  };
  for (const Row& row : rows) EXPECT_EQ(row.value, row.expected) << row.name;
  EXPECT_FLOAT_EQ(p.AudioPitch(), 1.0f);
  EXPECT_DOUBLE_EQ(p.PlaybackSpeed(), 1.0);
  EXPECT_EQ(p.InputFormat(), nullptr);
  EXPECT_EQ(p.LastErrorMessage(), "");
  EXPECT_TRUE(EngineOf(p).Output().UsesSDLVideo());

  p.SetAudioVolume(200);
  EXPECT_EQ(p.AudioVolume(), 128);
}

TEST(FFBasePlayerTest, LogErrorRemembersOnlyWhenAsked) {
  TLogCapture log;
  TTestPlayer p;
  EngineOf(p).LogError("first failure", true);
  EngineOf(p).LogError("second failure", false);
  EXPECT_EQ(p.LastErrorMessage(), "first failure");
  EXPECT_TRUE(log.Contains(llError, "first failure"));
  EXPECT_TRUE(log.Contains(llError, "second failure"));
}

TEST(FFBasePlayerTest, PostPlayStateNotifiesOnlyWhatSomeoneWaitsFor) {
  struct Case {
    const char* name;
    bool handler;
    TPlayState state;
    int32_t kind;
  };
  const Case cases[] = {
      {"handler, pause", true, psPause, nkState},
      {"handler, stop", true, psStop, nkState},
      {"no handler, pause", false, psPause, nkNone},
      {"no handler, stop", false, psStop, nkFinished},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestPlayer p;
    if (c.handler) p.OnState = [](TFFBasePlayer*, TPlayState) {};
    EngineOf(p).PostPlayState(c.state);
    EXPECT_EQ(p.PlayState(), c.state);
    const TPlayerNotification n = EngineOf(p).TakeNotification();
    EXPECT_EQ(n.Kind, c.kind);
    if (c.kind == nkState) {
      EXPECT_EQ(n.Value, c.state);
    }
  }
}

TEST(FFBasePlayerTest, TriggerEventRunsOnTheMainThreadOnlyWhenAsked) {
  for (bool inMain : {true, false}) {
    SCOPED_TRACE(inMain);
    TTestPlayer p;
    p.SetTriggerEventInMainThread(inMain);
    std::atomic<bool> ran{false}, onMain{false}, done{false};
    std::thread worker([&] {
      EngineOf(p).TriggerEvent([&] {
        onMain = IsMainThread();
        ran = true;
      });
      done = true;
    });
    EXPECT_TRUE(WaitWhileServing([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(onMain, inMain);
  }
}

}  // namespace
