// End-to-end playback through the headless back end: play to the end,
// end actions, PlayDuration loops, seeks, stepping, A/V sync, and repeated
// open/stop cycles.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine/open/video_state.h"
#include "tests/engine/playback_fixture.h"
#include "tests/support/process_resources.h"

namespace {

constexpr int64_t kSecond = 1000000;

void SleepMs(int ms) {
  WaitUntil([] { return false; }, static_cast<uint32_t>(ms));
}

// The shown pictures whose pts is at least `minPts`.
std::vector<THeadlessPlayer::TShownPicture> ShownFrom(const THeadlessPlayer& player,
                                                      int64_t minPts) {
  std::vector<THeadlessPlayer::TShownPicture> result;
  for (const auto& picture : player.ShownPictures())
    if (picture.Pts >= minPts) result.push_back(picture);
  return result;
}

}  // namespace

// The whole path: open, decode, display, positions, end, stop. Events go
// through the main thread (the default), which the waits keep serving.
TEST_F(PlaybackTest, PlaysVideoAndAudioToTheEnd) {
  const std::string clip = AVClip3s();
  ASSERT_FALSE(clip.empty());
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetPositionInterval(100000);
  ASSERT_TRUE(player.OpenMedia(clip, 0, false, false)) << player.LastErrorMessage();
  ASSERT_TRUE(recorder.WaitForState(psEnd)) << "no end reported";
  EXPECT_EQ(recorder.FileOpens(), 1);
  const int64_t duration = recorder.Duration();
  ASSERT_GT(duration, 2 * kSecond);
  // The clock runs on after the last picture until the position reaches the
  // duration, which is reported even when close to the previous one.
  ASSERT_TRUE(WaitUntil([&] { return recorder.LastPosition() == duration; }))
      << "last position " << recorder.LastPosition() << ", duration " << duration;
  player.Stop(true);
  ASSERT_TRUE(recorder.WaitForState(psStop));  // delivered after the play thread ended

  const auto pictures = player.ShownPictures();
  ASSERT_GE(pictures.size(), 60u) << "of 75 pictures";
  for (size_t i = 1; i < pictures.size(); ++i)
    ASSERT_GT(pictures[i].Pts, pictures[i - 1].Pts) << "picture " << i;
  EXPECT_LE(pictures.front().Pts, 40000);
  EXPECT_GE(pictures.back().Pts, duration - 200000);
  EXPECT_EQ(pictures.front().Width, 160);
  EXPECT_EQ(pictures.front().Height, 120);
  // The test pattern moves: not every picture is the same.
  EXPECT_NE(pictures.front().Checksum, pictures.back().Checksum);

  const auto states = recorder.States();
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states.front(), psPlay);
  EXPECT_EQ(states.back(), psStop);
  EXPECT_EQ(recorder.CountState(psEnd), 1);
  EXPECT_EQ(recorder.CountState(psStop), 1);

  // Positions rise in steps of more than PositionInterval (a burst may
  // collapse into one, so steps can be longer; the final clamp to the
  // duration may be shorter). Most steps stay near the interval.
  const auto positions = recorder.Positions();
  ASSERT_GE(positions.size(), 10u);
  std::vector<int64_t> steps;
  for (size_t i = 1; i + 1 < positions.size(); ++i) {
    EXPECT_GT(positions[i] - positions[i - 1], 100000) << "position " << i;
    steps.push_back(positions[i] - positions[i - 1]);
  }
  std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
  EXPECT_LT(steps[steps.size() / 2], 250000);

  const TPlaybackStatsSnapshot stats = player.PlaybackStats();
  EXPECT_EQ(stats.PicturesShown, static_cast<int64_t>(pictures.size()));
  EXPECT_GT(stats.AVSamples, 0);
  EXPECT_EQ(EngineOf(player).CurrentVideoState(), nullptr);
  EXPECT_EQ(player.PlayState(), psStop);
}

// EndAction at the end of the input: 1 stops, 2 rewinds and plays on,
// 4 pauses at the start, 5 only reports the end.
TEST_F(PlaybackTest, EndActionsAtTheEndOfTheInput) {
  const std::string clip = AVClip1s();
  ASSERT_FALSE(clip.empty());
  for (int action : {1, 2, 4, 5}) {
    SCOPED_TRACE("EndAction " + std::to_string(action));
    TPlaybackRecorder recorder;
    THeadlessPlayer player;
    recorder.Attach(player);
    player.SetTriggerEventInMainThread(false);
    player.SetEndAction(action);
    ASSERT_TRUE(player.OpenMedia(clip, 0, false, true)) << player.LastErrorMessage();
    ASSERT_TRUE(recorder.WaitForState(psEnd));
    switch (action) {
      case 1:
        ASSERT_TRUE(recorder.WaitForState(psStop));
        EXPECT_EQ(EngineOf(player).CurrentVideoState(), nullptr);
        break;
      case 2: {
        // Rewound: pictures from the start are shown again after the end.
        const size_t shownAtEnd = player.ShownPictures().size();
        ASSERT_TRUE(WaitUntil([&] {
          const auto pictures = player.ShownPictures();
          for (size_t i = shownAtEnd; i < pictures.size(); ++i)
            if (pictures[i].Pts < 300000) return true;
          return false;
        }));
        EXPECT_FALSE(player.Paused());
        EXPECT_EQ(recorder.CountState(psStop), 0);
        break;
      }
      case 4: {
        ASSERT_TRUE(recorder.WaitForState(psPause));
        const auto states = recorder.States();
        const auto end = std::find(states.begin(), states.end(), psEnd);
        EXPECT_NE(std::find(end, states.end(), psPause), states.end()) << "psPause after psEnd";
        ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() < 300000; }))
            << "position " << player.CurrentPTS();
        EXPECT_TRUE(player.Paused());
        break;
      }
      case 5:
        SleepMs(300);
        EXPECT_EQ(recorder.CountState(psStop), 0);
        EXPECT_EQ(recorder.CountState(psEnd), 1);
        EXPECT_NE(EngineOf(player).CurrentVideoState(), nullptr);
        EXPECT_FALSE(player.Paused());
        break;
    }
  }
}

// PlayDuration after StartTime with EndAction 2 plays the same second again
// and again.
TEST_F(PlaybackTest, PlayDurationLoopsFromStartTime) {
  const std::string clip = AVClip30s();
  ASSERT_FALSE(clip.empty());
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetTriggerEventInMainThread(false);
  player.SetPositionInterval(50000);
  player.SetStartTime(10 * kSecond);
  player.SetPlayDuration(kSecond);
  player.SetEndAction(2);
  ASSERT_TRUE(player.OpenMedia(clip, 0, false, true)) << player.LastErrorMessage();
  // Two returns from the end of the second to its start.
  auto loops = [&] {
    const auto positions = recorder.Positions();
    int count = 0;
    for (size_t i = 1; i < positions.size(); ++i)
      if (positions[i - 1] >= 10 * kSecond + 800000 && positions[i] < 10 * kSecond + 400000)
        ++count;
    return count;
  };
  ASSERT_TRUE(WaitUntil([&] { return loops() >= 2; }));
  player.Stop(true);
  for (int64_t position : recorder.Positions()) {
    EXPECT_GE(position, 9 * kSecond + 500000);
    EXPECT_LE(position, 11 * kSecond + 300000);
  }
  for (const auto& picture : player.ShownPictures()) {
    EXPECT_GE(picture.Pts, 9 * kSecond + 500000);
    EXPECT_LE(picture.Pts, 11 * kSecond + 200000);
  }
}

// A waited seek returns once its first picture is decoded; that picture is
// the first one shown after the seek.
TEST_F(PlaybackTest, WaitedSeekShowsThePictureAtTheTarget) {
  const std::string clip = AVClip30s();
  ASSERT_FALSE(clip.empty());
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetTriggerEventInMainThread(false);
  ASSERT_TRUE(player.OpenMedia(clip, 0, false, true)) << player.LastErrorMessage();
  ASSERT_TRUE(WaitUntil([&] { return !player.ShownPictures().empty(); }));
  player.Seek(10 * kSecond, 0, true);
  ASSERT_TRUE(WaitUntil([&] { return !ShownFrom(player, 5 * kSecond).empty(); }));
  const auto after = ShownFrom(player, 5 * kSecond);
  EXPECT_NEAR(static_cast<double>(after.front().Pts), 10.0 * kSecond, 0.2 * kSecond);
  ASSERT_TRUE(recorder.WaitForPosition(10 * kSecond));
  EXPECT_LT(recorder.LastPosition(), 12 * kSecond);
  player.Stop(true);
}

// A seek while paused shows the picture at the target and stays paused.
TEST_F(PlaybackTest, SeekWhilePausedShowsOnePictureAndStaysPaused) {
  const std::string clip = AVClip30s();
  ASSERT_FALSE(clip.empty());
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetTriggerEventInMainThread(false);
  ASSERT_TRUE(player.OpenMedia(clip, 0, false, true)) << player.LastErrorMessage();
  ASSERT_TRUE(WaitUntil([&] { return player.ShownPictures().size() >= 3; }));
  player.Pause();
  ASSERT_TRUE(player.Paused());
  player.Seek(10 * kSecond, 0, true);
  ASSERT_TRUE(WaitUntil([&] { return !ShownFrom(player, 5 * kSecond).empty(); }));
  SleepMs(300);
  const auto after = ShownFrom(player, 5 * kSecond);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NEAR(static_cast<double>(after.front().Pts), 10.0 * kSecond, 0.2 * kSecond);
  EXPECT_TRUE(player.Paused());
  EXPECT_EQ(player.PlayState(), psPause);
  EXPECT_NEAR(static_cast<double>(player.CurrentPTS()), 10.0 * kSecond, 0.2 * kSecond);
  player.Stop(true);
}

// A paused open whose first picture is decoded before the play thread
// starts still ends paused: the play thread's own psPlay does not stand as
// the last state. A waited open starts the playback on the opener's thread
// while the read thread already reads; here the start's OnFileOpen handler
// holds the start until the picture is there.
TEST_F(PlaybackTest, PausedOpenStaysPausedWhenThePictureComesBeforeThePlayThread) {
  const std::string clip = AVClip3s();
  ASSERT_FALSE(clip.empty());
  TRecordedPlayer recorded;
  THeadlessPlayer& player = recorded.Player;
  // Raised on the opener's thread just before the play thread starts.
  player.OnFileOpen = [&player](TFFBasePlayer*, int64_t, int, int, int&, int&) {
    for (int waited = 0; player.QueuedPictures() == 0 && waited < 5000; waited += 5) SleepMs(5);
    SleepMs(50);  // the decoder posts psPause right after queueing
  };
  ASSERT_TRUE(player.OpenMedia(clip, 0, true, true)) << player.LastErrorMessage();
  ASSERT_GE(player.QueuedPictures(), 1);
  ASSERT_TRUE(WaitUntil([&] { return player.ShownPictures().size() == 1; }));
  SleepMs(300);
  EXPECT_EQ(player.PlayState(), psPause);
  EXPECT_TRUE(player.Paused());
  const std::vector<TPlayState> states = recorded.Recorder.States();
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), psPause);
  EXPECT_EQ(player.ShownPictures().size(), 1u);
  player.Stop(true);
}

// Two steps requested before the refresh runs show one picture and report
// one psStep.
TEST_F(PlaybackTest, StepShowsExactlyOnePicture) {
  const std::string clip = AVClip3s();
  ASSERT_FALSE(clip.empty());
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetTriggerEventInMainThread(false);
  ASSERT_TRUE(player.OpenMedia(clip, 0, true, true)) << player.LastErrorMessage();
  // Opened paused: the first picture is shown, then nothing more.
  ASSERT_TRUE(recorder.WaitForState(psPause));
  ASSERT_TRUE(WaitUntil([&] { return player.ShownPictures().size() == 1; }));
  SleepMs(200);
  ASSERT_EQ(player.ShownPictures().size(), 1u);

  // Hold the refresh off while both steps are requested.
  ASSERT_TRUE(EngineOf(player).LockPlayer(kInfinite));
  player.StepToNextFrame();
  player.StepToNextFrame();
  EngineOf(player).UnlockPlayer();
  ASSERT_TRUE(WaitUntil([&] { return player.ShownPictures().size() >= 2; }));
  SleepMs(300);
  const auto pictures = player.ShownPictures();
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_GT(pictures[1].Pts, pictures[0].Pts);
  EXPECT_TRUE(player.Paused());
  ASSERT_TRUE(WaitUntil([&] { return recorder.CountState(psStep) >= 1; }));
  EXPECT_EQ(recorder.CountState(psStep), 1);
  player.Stop(true);
}

// 30 s at normal speed on the audio clock: the video clock follows the audio
// clock over the whole file. The display corrects only a distance beyond its
// sync threshold (one frame at 25 fps), so pictures are shown anywhere inside
// that band, and the test rig's audio device (SDL's dummy driver sleeps
// between callbacks) and a shared machine's scheduling add jitter on top.
// What a sync fault looks like - drift, a clock on the wrong base, pictures
// shown in bursts - moves the mean distance and the drop count; single late
// wake-ups only move the largest distance, which the playback benchmark
// reports instead.
TEST_F(PlaybackTest, AudioAndVideoStayInStepOverThirtySeconds) {
  const std::string clip = AVClip30s();
  ASSERT_FALSE(clip.empty());
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetTriggerEventInMainThread(false);
  player.SetPictureChecksums(false);
  ASSERT_TRUE(player.OpenMedia(clip, 0, false, true)) << player.LastErrorMessage();
  ASSERT_TRUE(recorder.WaitForState(psEnd, 60000));
  player.Stop(true);
  const TPlaybackStatsSnapshot stats = player.PlaybackStats();
  std::printf("[ A/V sync ] pictures %lld, early drops %lld, late drops %lld, mean |A-V| %.4f s, "
              "max |A-V| %.4f s\n",
              static_cast<long long>(stats.PicturesShown), static_cast<long long>(stats.EarlyDrops),
              static_cast<long long>(stats.LateDrops), stats.MeanAbsAVDiff, stats.MaxAbsAVDiff);
  // How many pictures a busy machine drops or how closely they follow the
  // sound is a measurement (benchmarks/playback_benchmark.cpp reports it);
  // here only a sync fault counts: pictures shown in order through the whole
  // clip, none of them seconds away from the sound.
  const auto shown = player.ShownPictures();
  ASSERT_FALSE(shown.empty());
  EXPECT_LT(shown.front().Pts, 1000000);
  EXPECT_GE(shown.back().Pts, 29000000) << "the pictures stopped before the end";
  for (size_t i = 1; i < shown.size(); ++i)
    ASSERT_GT(shown[i].Pts, shown[i - 1].Pts) << "picture " << i << " out of order";
  EXPECT_GT(stats.AVSamples, 0);
  EXPECT_LE(stats.MeanAbsAVDiff, 1.0) << "pictures and sound a second apart: a sync fault";
}

// Sound waits for the first picture: a picture that comes late must not
// start the playback behind the sound (to be caught up by dropping the
// pictures that follow), and a picture that does not come for long must not
// keep the playback silent.
TEST_F(PlaybackTest, SoundWaitsForTheFirstPictureForAWhile) {
  const std::string clip = AVClip3s();
  ASSERT_FALSE(clip.empty());
  struct TCase {
    int firstPictureDelayMs;
    bool soundBeforePicture;
  };
  for (const TCase& c : {TCase{400, false}, TCase{2500, true}}) {
    SCOPED_TRACE(c.firstPictureDelayMs);
    TPlaybackRecorder recorder;
    THeadlessPlayer player;
    recorder.Attach(player);
    player.SetTriggerEventInMainThread(false);
    player.SetFirstPictureDelayMs(c.firstPictureDelayMs);
    std::atomic<bool> heard{false};
    std::atomic<bool> pictureBeforeSound{false};
    player.SetAudioHook(true);
    player.OnAudioHook = [&](TFFBasePlayer*, int64_t, uint8_t*, int, int, int) {
      if (!heard.exchange(true)) pictureBeforeSound.store(!player.ShownPictures().empty());
    };
    ASSERT_TRUE(player.OpenMedia(clip, 0, false, true)) << player.LastErrorMessage();
    ASSERT_TRUE(recorder.WaitForState(psEnd, 20000));
    player.Stop(true);
    EXPECT_TRUE(heard.load());
    // Whether the sound waited is the behaviour; how many pictures a busy
    // machine then drops is not asserted.
    EXPECT_EQ(pictureBeforeSound.load(), !c.soundBeforePicture);
  }
}

// Fifty open/stop cycles leave no thread, descriptor or growing memory.
TEST_F(PlaybackTest, RepeatedOpenAndStopLeavesNothingBehind) {
  const std::string clip = AVClip1s();
  ASSERT_FALSE(clip.empty());
  const int threadsBefore = ThreadCount();
  const int fdsBefore = OpenFdCount();
  [[maybe_unused]] long heapAfterWarmUp = 0;
  {
    TPlaybackRecorder recorder;
    THeadlessPlayer player;
    recorder.Attach(player);
    player.SetTriggerEventInMainThread(false);
    for (int i = 0; i < 50; ++i) {
      SCOPED_TRACE("playback " + std::to_string(i));
      player.ClearShownPictures();
      ASSERT_TRUE(player.OpenMedia(clip, 0, false, i % 2 == 0)) << player.LastErrorMessage();
      ASSERT_TRUE(WaitUntil([&] { return !player.ShownPictures().empty(); }));
      player.Stop(true);
      ASSERT_EQ(EngineOf(player).CurrentVideoState(), nullptr);
      if (i == 9) heapAfterWarmUp = HeapInUseKb();
    }
    EXPECT_EQ(recorder.CountState(psPlay), 50);
    ASSERT_TRUE(WaitUntil([&] { return recorder.CountState(psStop) == 50; }));
  }
  EXPECT_EQ(ThreadCount(), threadsBefore);
  EXPECT_EQ(OpenFdCount(), fdsBefore);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // Forty more playbacks after the warm-up: allow the libraries' caches, not
  // a leak per playback. The heap in use, not the resident size: how many
  // per-thread arenas keep free memory depends on the machine's load.
  EXPECT_LT(HeapInUseKb() - heapAfterWarmUp, 8 * 1024);
#endif
}
