// Clocks and synchronisation: the worked cases of the delay computation, the
// external clock's speed steps, serial checks, master selection, and the
// pause toggle. Time is given explicitly; nothing here sleeps.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/sync/clock.h"
#include "engine/sync/sync.h"
#include "engine/open/video_state.h"
#include "platform/event.h"

namespace {

// An arbitrary reference time in seconds, handed to the functions that take the time as an
// argument. The expected clock values rest on offsets from it, so kNow + 1.0 means one second
// after a clock was set.
constexpr double kNow = 100.0;
// The cases only need a stream to be present or absent, so these empty objects serve as non-null
// pointers shared by all states.
AVStream video_stream{};
AVStream audio_stream{};

// What a case changes about the state before it runs. The designated initialisers in the table
// override single fields; the rest keep these defaults. The default limit of 3600 s lets a 12 s
// clock difference still count as continuous, while the cases with 10.0 put it beyond the limit.
struct Playback {
  int sync = kSyncAudioMaster;
  bool video = true;
  bool audio = true;
  double maxFrameDuration = 3600.0;
};

// A video state whose clocks all run on serial 1 (no libraries needed).
std::unique_ptr<TVideoState> MakeState(const Playback& p) {
  auto is = std::make_unique<TVideoState>();
  is->VideoQueue.Serial = 1;
  is->AudioQueue.Serial = 1;
  InitClockAt(is->VideoClk, &is->VideoQueue.Serial, 0);
  InitClockAt(is->AudioClk, &is->AudioQueue.Serial, 0);
  InitClockAt(is->ExternalClk, nullptr, 0);
  is->Sync.Type = static_cast<TSyncType>(p.sync);
  is->Streams.VideoStream = p.video ? &video_stream : nullptr;
  is->Streams.AudioStream = p.audio ? &audio_stream : nullptr;
  is->Read.MaxFrameDuration = p.maxFrameDuration;
  return is;
}

// Video at `video`, the audio and external clocks at `master`, all at kNow.
void SetClocks(TVideoState& is, double video, double master) {
  // Audio and external clocks share one value, so the same call serves cases with either master.
  // Video minus master is the difference under test: 50.2 against 50.0 means the video is 0.2 s
  // ahead.
  SetClockAt(is.VideoClk, video, 1, kNow);
  SetClockAt(is.AudioClk, master, 1, kNow);
  SetClockAt(is.ExternalClk, master, 1, kNow);
}

// Repeats the speed check and returns the speed reached. A refresh moves it by 0.001 at most, so
// 50 refreshes from 1.0 with one video packet give 0.950, and 300 show that it stops at the limit.
double RunSpeedSteps(TVideoState& is, double start, int videoPackets, int audioPackets,
                     int refreshes) {
  is.ExternalClk.Speed = start;
  // The counts choose the direction: 1 slows, 5 leads back to 1.0, 11 in both queues speeds up. A
  // queue whose stream is absent does not count, which is why the audio-only case can pass 0 for
  // video.
  is.VideoQueue.PacketCount = videoPackets;
  is.AudioQueue.PacketCount = audioPackets;
  for (int i = 0; i < refreshes; ++i) CheckExternalClockSpeedAt(is, kNow + i * 0.01);
  return is.ExternalClk.Speed;
}

// Slots are not copyable (their serial and position are atomics).
std::unique_ptr<TFrameSlot> Slot(int serial, double pts, double duration) {
  auto slot = std::make_unique<TFrameSlot>();
  slot->Serial = serial;
  slot->Pts = pts;
  // The table uses 0.5 here so that the result tells its source: pts 2.0 and 2.04 give 0.04, while
  // a missing, backward or too distant next pts falls back to 0.5. The temporary slots live until
  // FrameDuration returns.
  slot->Duration = duration;
  return slot;
}

// One row of the table. Each run returns a double, even for a master type, so one comparison
// serves all rows.
struct Case {
  const char* name;
  Playback playback;
  std::function<double(TVideoState&)> run;
  double expected;  // NaN: the result must be NaN
};

TEST(ClockSyncTest, WorkedCases) {
  const Case cases[] = {
      // Delay before the next picture.
      {"audio master, video 0.2 s ahead, picture 0.04 s: doubled", {},
       [](TVideoState& is) { SetClocks(is, 50.2, 50.0); return ComputeTargetDelayAt(is, 0.04, kNow); },
       0.08},
      {"audio master, video 0.2 s ahead, picture 0.15 s: lengthened by the difference", {},
       [](TVideoState& is) { SetClocks(is, 50.2, 50.0); return ComputeTargetDelayAt(is, 0.15, kNow); },
       0.35},
      {"audio master, video 0.2 s behind: no wait", {},
       [](TVideoState& is) { SetClocks(is, 49.8, 50.0); return ComputeTargetDelayAt(is, 0.04, kNow); },
       0.0},
      {"audio master, video 0.1 s behind, picture 0.15 s: shortened", {},
       [](TVideoState& is) { SetClocks(is, 49.9, 50.0); return ComputeTargetDelayAt(is, 0.15, kNow); },
       0.05},
      {"within the threshold: unchanged", {},
       [](TVideoState& is) { SetClocks(is, 50.03, 50.0); return ComputeTargetDelayAt(is, 0.04, kNow); },
       0.04},
      {"external master at speed 2.0, video ahead: halved", {.sync = kSyncExternalClock},
       [](TVideoState& is) {
         SetClocks(is, 50.2, 50.0);
         is.ExternalClk.Speed = 2.0;
         return ComputeTargetDelayAt(is, 0.04, kNow);
       },
       0.02},
      {"external master at speed 1.0, video ahead: doubled", {.sync = kSyncExternalClock},
       [](TVideoState& is) { SetClocks(is, 50.2, 50.0); return ComputeTargetDelayAt(is, 0.04, kNow); },
       0.08},
      {"discontinuous timestamps, 12 s apart: unchanged", {.maxFrameDuration = 10.0},
       [](TVideoState& is) { SetClocks(is, 62.0, 50.0); return ComputeTargetDelayAt(is, 0.04, kNow); },
       0.04},
      {"continuous timestamps, 12 s apart: corrected", {},
       [](TVideoState& is) { SetClocks(is, 62.0, 50.0); return ComputeTargetDelayAt(is, 0.15, kNow); },
       12.15},
      {"video master: nominal delay", {.sync = kSyncVideoMaster},
       [](TVideoState& is) { SetClocks(is, 50.2, 50.0); return ComputeTargetDelayAt(is, 0.04, kNow); },
       0.04},
      {"master clock without a value: no correction", {},
       [](TVideoState& is) {
         SetClocks(is, 50.2, 50.0);
         is.AudioQueue.Serial = 2;
         return ComputeTargetDelayAt(is, 0.04, kNow);
       },
       0.04},

      // External clock speed.
      {"1 video packet: slows by 0.001 per refresh down to 0.900", {},
       [](TVideoState& is) { return RunSpeedSteps(is, 1.0, 1, 50, 50); }, 0.950},
      {"1 video packet, long: stops at 0.900", {},
       [](TVideoState& is) { return RunSpeedSteps(is, 1.0, 1, 50, 300); }, 0.900},
      {"both queues above 10 packets: speeds up to 1.010", {},
       [](TVideoState& is) { return RunSpeedSteps(is, 1.0, 11, 11, 300); }, 1.010},
      {"only an audio stream above 10 packets: speeds up", {.video = false},
       [](TVideoState& is) { return RunSpeedSteps(is, 1.0, 0, 11, 5); }, 1.005},
      {"in between, from 0.900: back to exactly 1.0", {},
       [](TVideoState& is) { return RunSpeedSteps(is, 0.900, 5, 5, 300); }, 1.0},
      {"in between, from 1.010: back to exactly 1.0", {},
       [](TVideoState& is) { return RunSpeedSteps(is, 1.010, 5, 5, 300); }, 1.0},
      {"a speed change keeps the clock's value", {},
       [](TVideoState& is) {
         SetClockAt(is.ExternalClk, 50.0, 1, kNow);
         is.VideoQueue.PacketCount = 1;
         CheckExternalClockSpeedAt(is, kNow + 1.0);
         return GetClockAt(is.ExternalClk, kNow + 1.0);
       },
       51.0},

      // Clock reading.
      {"clock at speed 2.0 after 1 s", {},
       [](TVideoState& is) {
         SetClockAt(is.ExternalClk, 50.0, 1, kNow);
         is.ExternalClk.Speed = 2.0;
         return GetClockAt(is.ExternalClk, kNow + 1.0);
       },
       52.0},
      {"paused clock stays at its pts", {},
       [](TVideoState& is) {
         SetClockAt(is.VideoClk, 50.0, 1, kNow);
         is.VideoClk.Paused = 1;
         return GetClockAt(is.VideoClk, kNow + 5.0);
       },
       50.0},
      {"clock of an older serial reads NaN", {},
       [](TVideoState& is) {
         SetClockAt(is.VideoClk, 50.0, 1, kNow);
         is.VideoQueue.Serial = 2;
         return GetClockAt(is.VideoClk, kNow);
       },
       NAN},
      {"older serial without the serial check reads its value", {},
       [](TVideoState& is) {
         SetClockAt(is.VideoClk, 50.0, 1, kNow);
         is.VideoQueue.Serial = 2;
         is.VideoClk.SerialCheck = false;
         return GetClockAt(is.VideoClk, kNow + 1.0);
       },
       51.0},
      {"a new clock reads NaN", {},
       [](TVideoState& is) { return GetClockAt(is.ExternalClk, kNow); }, NAN},

      // The external clock follows the video clock.
      {"external without a value takes the video pts", {},
       [](TVideoState& is) {
         UpdateVideoPTSAt(is, 7.5, 1, kNow);
         return GetClockAt(is.ExternalClk, kNow);
       },
       7.5},
      {"external 5 s away stays", {},
       [](TVideoState& is) {
         SetClockAt(is.ExternalClk, 2.5, 1, kNow);
         UpdateVideoPTSAt(is, 7.5, 1, kNow);
         return GetClockAt(is.ExternalClk, kNow);
       },
       2.5},
      {"external 11 s away follows", {},
       [](TVideoState& is) {
         SetClockAt(is.ExternalClk, 18.5, 1, kNow);
         UpdateVideoPTSAt(is, 7.5, 1, kNow);
         return GetClockAt(is.ExternalClk, kNow);
       },
       7.5},

      // Master selection by sync type and open streams.
      {"audio sync, audio and video: audio", {},
       [](TVideoState& is) { return double(GetMasterSyncType(is)); }, kSyncAudioMaster},
      {"audio sync, only video: video", {.video = true, .audio = false},
       [](TVideoState& is) { return double(GetMasterSyncType(is)); }, kSyncVideoMaster},
      {"audio sync, no streams: external", {.video = false, .audio = false},
       [](TVideoState& is) { return double(GetMasterSyncType(is)); }, kSyncExternalClock},
      {"video sync, only audio: audio", {.sync = kSyncVideoMaster, .video = false},
       [](TVideoState& is) { return double(GetMasterSyncType(is)); }, kSyncAudioMaster},
      {"video sync, no streams: external", {.sync = kSyncVideoMaster, .video = false, .audio = false},
       [](TVideoState& is) { return double(GetMasterSyncType(is)); }, kSyncExternalClock},
      {"external sync: external", {.sync = kSyncExternalClock},
       [](TVideoState& is) { return double(GetMasterSyncType(is)); }, kSyncExternalClock},
      {"a stream switch keeps the cached master", {},
       [](TVideoState& is) {
         GetMasterSyncType(is);
         is.Streams.AudioStream = nullptr;
         return double(GetMasterSyncType(is));
       },
       kSyncAudioMaster},
      {"setting the sync type drops the cache", {},
       [](TVideoState& is) {
         GetMasterSyncType(is);
         is.Streams.AudioStream = nullptr;
         DropMasterSyncCache(is);
         return double(GetMasterSyncType(is));
       },
       kSyncVideoMaster},

      // Display duration of a picture.
      {"duration from the next pts", {},
       [](TVideoState& is) { return FrameDuration(is, *Slot(1, 2.0, 0.5), *Slot(1, 2.04, 0.5)); }, 0.04},
      {"duration across serials", {},
       [](TVideoState& is) { return FrameDuration(is, *Slot(1, 2.0, 0.5), *Slot(2, 2.04, 0.5)); }, 0.0},
      {"duration without a next pts", {},
       [](TVideoState& is) { return FrameDuration(is, *Slot(1, 2.0, 0.5), *Slot(1, NAN, 0.5)); }, 0.5},
      {"duration going backwards", {},
       [](TVideoState& is) { return FrameDuration(is, *Slot(1, 2.0, 0.5), *Slot(1, 1.0, 0.5)); }, 0.5},
      {"duration beyond the maximum", {.maxFrameDuration = 10.0},
       [](TVideoState& is) { return FrameDuration(is, *Slot(1, 2.0, 0.5), *Slot(1, 14.0, 0.5)); }, 0.5},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto is = MakeState(c.playback);
    const double got = c.run(*is);
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(got)) << got;
    else
      EXPECT_NEAR(got, c.expected, 1e-9);
  }
}

// Pause 1 s after the last clock update, resume 5 s later: the clocks stand
// still meanwhile and go on from where they stood; a signal that never comes
// is set after the bounded wait.
TEST(ClockSyncTest, PauseToggleFreezesAndResumesClocks) {
  auto is = MakeState({});
  SetClockAt(is->AudioClk, 10.0, 1, kNow);
  SetClockAt(is->VideoClk, 10.0, 1, kNow);
  SetClockAt(is->ExternalClk, 10.0, 1, kNow);
  is->Play.FrameTimer = kNow;

  TEvent seekDone(true);
  TEvent videoFrame(false);  // no picture was handled: the toggle sets it after its wait
  TPauseLink link{&seekDone, &videoFrame, [] { return true; }, false};

  ToggleStreamPauseAt(link, *is, kNow + 1.0);
  EXPECT_TRUE(is->Control.Paused);
  EXPECT_TRUE(videoFrame.IsSet());
  for (TClock* clock : {&is->AudioClk, &is->VideoClk, &is->ExternalClk}) EXPECT_EQ(clock->Paused, 1);
  // Audio and video stand at their last update, the external clock where it
  // was when paused.
  EXPECT_NEAR(GetClockAt(is->VideoClk, kNow + 6.0), 10.0, 1e-9);
  EXPECT_NEAR(GetClockAt(is->AudioClk, kNow + 6.0), 10.0, 1e-9);
  EXPECT_NEAR(GetClockAt(is->ExternalClk, kNow + 6.0), 11.0, 1e-9);

  ToggleStreamPauseAt(link, *is, kNow + 6.0);
  EXPECT_FALSE(is->Control.Paused);
  // The frame timer moves by the time since the video clock's last update.
  EXPECT_NEAR(is->Play.FrameTimer, kNow + 6.0, 1e-9);
  EXPECT_NEAR(GetClockAt(is->VideoClk, kNow + 7.0), 11.0, 1e-9);
  EXPECT_NEAR(GetClockAt(is->ExternalClk, kNow + 7.0), 12.0, 1e-9);

  // The player dropped its video state meanwhile: nothing changes.
  TPauseLink gone{&seekDone, &videoFrame, [] { return false; }, false};
  ToggleStreamPauseAt(gone, *is, kNow + 8.0);
  EXPECT_FALSE(is->Control.Paused);
}

}  // namespace
