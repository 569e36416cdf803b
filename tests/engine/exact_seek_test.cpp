// Exact seeks, the exact start and the step back, on the headless back
// end: the picture shown after each is the last one whose pts is not after
// the target (the clips' pictures are 40 ms apart, see frame_counter.h),
// and the sound starts at the target sample. The gate's decisions and the
// input check are tested as pure functions first.

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/decode/exact_seek_gate.h"
#include "engine/open/video_state.h"
#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine/read/exact_seek.h"
#include "tests/engine/exact_seek_support.h"
#include "tests/engine/playback_fixture.h"
#include "tests/support/frame_counter.h"
#include "tests/support/log_capture.h"

namespace {

using TStep = TExactPictureStep;

// ---- The gate ----

TEST(ExactPictureGateTest, HoldsTheLastPictureNotAfterTheTargetUntilALaterOneComes) {
  struct TCase {
    const char* Name;
    std::vector<int64_t> Pts;  // decoded pictures, display order
    std::vector<TStep> Steps;
  };
  const int64_t target = 5000000;
  const TCase cases[] = {
      {"keyframe far before", {4900000, 4960000, 5000000, 5040000, 5080000},
       {TStep::kHold, TStep::kHold, TStep::kHold, TStep::kReleaseThenPass, TStep::kPass}},
      {"between two pictures", {4980000, 5020000}, {TStep::kHold, TStep::kReleaseThenPass}},
      {"first picture after the target", {5040000, 5080000}, {TStep::kPassTarget, TStep::kPass}},
      {"no pts ends the skipping", {4900000, INT64_MIN, 4990000},
       {TStep::kHold, TStep::kReleaseThenPass, TStep::kPass}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TExactPictureGate gate;
    for (size_t i = 0; i < c.Pts.size(); ++i)
      EXPECT_EQ(gate.OnPicture(7, 7, target, c.Pts[i]), c.Steps[i]) << "picture " << i;
  }
}

TEST(ExactPictureGateTest, OtherSerialsPassAndTheEndReleasesTheHeldPicture) {
  TExactPictureGate gate;
  // A keyframe seek's serial: nothing is held back.
  EXPECT_EQ(gate.OnPicture(3, 4, 5000000, 1000000), TStep::kPass);
  // The exact seek's serial: held until the stream ends.
  EXPECT_EQ(gate.OnPicture(4, 4, 5000000, 4000000), TStep::kHold);
  EXPECT_FALSE(gate.OnEnd(3));
  EXPECT_TRUE(gate.OnEnd(4));
  EXPECT_FALSE(gate.OnEnd(4));
  // A new seek while a picture is held: the held one is freed.
  EXPECT_EQ(gate.OnPicture(5, 5, 9000000, 8000000), TStep::kHold);
  EXPECT_EQ(gate.OnPicture(6, 6, 9000000, 8500000), TStep::kHold);
  EXPECT_TRUE(gate.DropHeld());
  EXPECT_EQ(gate.OnPicture(6, 6, 9000000, 9500000), TStep::kReleaseThenPass);
  EXPECT_FALSE(gate.DropHeld());
}

TEST(ExactAudioSkipTest, SamplesBeforeTheTarget) {
  struct TCase {
    int64_t Start;  // 1/44100
    int Count;
    int64_t Target;  // µs
    int64_t Skip;
  };
  const TCase cases[] = {
      {0, 1024, 0, 0},                 // at the start
      {44100, 1024, 1000000, 0},       // the frame starts at the target
      {44100, 1024, 1010000, 441},     // 10 ms in
      {44100, 1024, 1000001, 1},       // the first sample at or after the target
      {44100, 1024, 2000000, 1024},    // wholly before
      {88200, 1024, 1000000, 0},       // wholly after
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ExactAudioSkip(c.Start, c.Count, 44100, c.Target), c.Skip)
        << c.Start << " " << c.Target;
}

// The landing check: pictures before the first keyframe are dropped; a
// first keyframe (or the end) after the target sends the search back 1 s,
// 2 s, 4 s ... until it starts at the media start.
TEST(ExactLandingTest, DropsUpToTheFirstKeyframeAndGoesBackWhileItIsAfterTheTarget) {
  using TLandingStep = TExactLanding::TStep;
  TExactLanding landing;
  EXPECT_EQ(landing.OnVideoPacket(false, 0), TLandingStep::kPass);  // not started
  landing.Start(5000000, 0);
  EXPECT_EQ(landing.OnVideoPacket(false, 5200000), TLandingStep::kDrop);
  EXPECT_EQ(landing.OnVideoPacket(true, 6000000), TLandingStep::kSeekBack);
  EXPECT_EQ(landing.SeekPoint(), 4000000);
  EXPECT_EQ(landing.OnEnd(), TLandingStep::kSeekBack);
  EXPECT_EQ(landing.SeekPoint(), 3000000);
  EXPECT_EQ(landing.OnVideoPacket(true, 5000001), TLandingStep::kSeekBack);
  EXPECT_EQ(landing.SeekPoint(), 1000000);
  EXPECT_EQ(landing.OnVideoPacket(true, 5500000), TLandingStep::kSeekBack);
  EXPECT_EQ(landing.SeekPoint(), -3000000);
  // Searched from the start: the first keyframe is taken, after the target
  // or not.
  EXPECT_EQ(landing.OnVideoPacket(true, 5500000), TLandingStep::kPass);
  EXPECT_FALSE(landing.Active());

  landing.Start(5000000, 0);
  EXPECT_EQ(landing.OnVideoPacket(true, 4000000), TLandingStep::kPass);
  EXPECT_EQ(landing.OnVideoPacket(false, 4040000), TLandingStep::kPass);
  EXPECT_EQ(landing.OnEnd(), TLandingStep::kPass);
}

TEST(ExactSeekRefusalTest, ByteSeeksAndUnseekableInputsAreRefused) {
  AVFormatContext context{};
  EXPECT_EQ(ExactSeekRefusal(&context, 0), "");
  EXPECT_NE(ExactSeekRefusal(&context, AVSEEK_FLAG_BYTE), "");
  context.ctx_flags = AVFMTCTX_UNSEEKABLE;
  EXPECT_NE(ExactSeekRefusal(&context, 0), "");
}

// ---- The player ----

class ExactSeekTest : public PlaybackTest {
 protected:
  static int64_t OpenPaused(THeadlessPlayer& player, const std::string& file) {
    return OpenPausedForSeeks(player, file);
  }
};

// 30 targets on each container, paused: exactly the picture at the target,
// picture times, a microsecond before them and past the end included.
TEST_F(ExactSeekTest, PausedExactSeeksShowThePictureAtTheTarget) {
  for (const TCounterClip& clip : kCounterClips) {
    SCOPED_TRACE(clip.Name);
    TRecordedPlayer rig;
    const int64_t first = OpenPaused(rig.Player, CounterClip(clip));
    for (const int64_t offset : CounterTargets()) {
      const int64_t target = first + offset;
      rig.Player.Seek(target, sfExact, true);
      EXPECT_EQ(SeekPicture(rig.Player), CounterPts(FrameAt(target, first), first))
          << "target " << target;
      EXPECT_TRUE(rig.Player.Paused());
    }
    rig.Player.Stop(true);
  }
}

// Playing: the first picture after the seek is the one at the target, the
// first sound of the seek is the target sample (±1), and the playback goes
// on from there.
TEST_F(ExactSeekTest, PlayingExactSeekStartsPictureAndSoundAtTheTarget) {
  TRecordedPlayer rig;
  std::mutex lock;
  std::vector<int64_t> soundPts;  // guarded by lock
  rig.Player.SetAudioHook(true);
  // The hook's pts is the clock after its samples: the start is that less
  // their duration.
  rig.Player.OnAudioHook = [&](TFFBasePlayer*, int64_t pts, uint8_t*, int size, int rate,
                               int channels) {
    const int64_t samples = size / (2 * channels);
    std::lock_guard<std::mutex> guard(lock);
    soundPts.push_back(pts - samples * 1000000 / rate);
  };
  const std::string file = CounterClip(kCounterClips[1]);  // PCM sound: no priming
  ASSERT_FALSE(file.empty());
  ASSERT_TRUE(rig.Player.OpenMedia(file, 0, false, true)) << rig.Player.LastErrorMessage();
  ASSERT_TRUE(rig.Recorder.WaitForPosition(200000));

  const int64_t target = 6512345;
  rig.Player.Seek(target, sfExact, true);
  const int64_t shown = SeekPicture(rig.Player);
  EXPECT_EQ(shown, CounterPts(FrameAt(target)));
  ASSERT_TRUE(rig.Recorder.WaitForPosition(target + 300000));
  // The pictures before the seek are long before 6 s.
  int64_t firstAfter = -1;
  for (const auto& picture : rig.Player.ShownPictures())
    if (picture.Pts >= 6000000) {
      firstAfter = picture.Pts;
      break;
    }
  EXPECT_EQ(firstAfter, shown);
  std::lock_guard<std::mutex> guard(lock);
  int64_t firstSound = -1;
  for (const int64_t pts : soundPts)
    if (pts >= 6000000) {
      firstSound = pts;
      break;
    }
  EXPECT_NEAR(static_cast<double>(firstSound), static_cast<double>(target), 23.0);
}

// ExactStartTime: the first picture is the one at StartTime; without it the
// playback starts at the keyframe before (one every 2 s).
TEST_F(ExactSeekTest, ExactStartTimeStartsAtThePictureAtTheStartTime) {
  for (const bool exact : {true, false}) {
    SCOPED_TRACE(exact ? "exact" : "keyframe");
    TRecordedPlayer rig;
    rig.Player.SetStartTime(3730000);
    rig.Player.SetExactStartTime(exact);
    const int64_t first = OpenPaused(rig.Player, CounterClip(kCounterClips[0]));
    if (exact)
      EXPECT_EQ(first, CounterPts(FrameAt(3730000)));
    else
      EXPECT_LT(first, CounterPts(FrameAt(3730000)));
    rig.Player.Stop(true);
  }
}

// Twenty steps back in a row on the clip with B-frames: one picture each,
// then nothing more at the first picture.
TEST_F(ExactSeekTest, StepToPreviousFrameGoesBackOnePictureAtATime) {
  TRecordedPlayer rig;
  OpenPaused(rig.Player, CounterClip(kCounterClips[0]));
  rig.Player.Seek(CounterPts(57), sfExact, true);
  int64_t pts = SeekPicture(rig.Player);
  ASSERT_EQ(pts, CounterPts(57));
  for (int step = 1; step <= 20; ++step) {
    rig.Player.StepToPreviousFrame();
    pts = SeekPicture(rig.Player);
    ASSERT_EQ(pts, CounterPts(57 - step)) << "step " << step;
  }
  rig.Player.Seek(CounterPts(1), sfExact, true);
  ASSERT_EQ(SeekPicture(rig.Player), CounterPts(1));
  rig.Player.StepToPreviousFrame();
  ASSERT_EQ(SeekPicture(rig.Player), CounterPts(0));
  const size_t shownBefore = rig.Player.ShownPictures().size();
  rig.Player.StepToPreviousFrame();
  EXPECT_FALSE(EngineOf(rig.Player).CurrentVideoState()->Seek.Request.load());
  EXPECT_EQ(rig.Player.ShownPictures().size(), shownBefore);
  EXPECT_TRUE(rig.Player.Paused());
}

// Sound with a cover picture: the exact seek shows the cover and plays on
// from the target to the end (no landing check waits for pictures that are
// never read).
TEST_F(ExactSeekTest, ExactSeekInSoundWithACoverPicturePlaysOnToTheEnd) {
  const std::string file = MakeMedia(
      "tone_with_cover.mp3",
      "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 -f lavfi "
      "-i color=c=red:s=64x64:d=1 -frames:v 1 -map 0 -map 1 -c:a libmp3lame -c:v mjpeg "
      "-disposition:v attached_pic");
  ASSERT_FALSE(file.empty());
  TRecordedPlayer rig;
  ASSERT_TRUE(rig.Player.OpenMedia(file, 0, false, true)) << rig.Player.LastErrorMessage();
  ASSERT_TRUE(rig.Recorder.WaitForPosition(100000));
  rig.Player.Seek(2000000, sfExact, true);
  ASSERT_TRUE(rig.Recorder.WaitForState(psEnd));
  const auto positions = rig.Recorder.Positions();
  size_t after = 0;
  while (after < positions.size() && positions[after] < 1900000) ++after;
  ASSERT_LT(after, positions.size());
  for (size_t i = after + 1; i < positions.size(); ++i)
    EXPECT_GE(positions[i], 1900000) << "position " << i;
}

// A byte seek cannot be exact: it says so and seeks to the keyframe.
TEST_F(ExactSeekTest, ByteSeekFallsBackToTheKeyframeAndSaysSo) {
  TLogCapture log;
  TRecordedPlayer rig;
  OpenPaused(rig.Player, CounterClip(kCounterClips[2]));
  rig.Player.Seek(20000, sfExact | sfByte, true);
  SeekPicture(rig.Player);
  EXPECT_TRUE(log.Contains(llWarning, "no exact seek (a seek by bytes"));
}

}  // namespace
