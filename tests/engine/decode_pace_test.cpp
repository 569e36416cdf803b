// The video decoder's pace: how many pictures must come out late, for how
// long, before the codec decodes less, and how long without a late picture
// before it returns step by step to full quality; and a real playback whose
// decoder is held back for a while.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/decode/decode_pace.h"
#include "playback_fixture.h"

namespace {

using Q = TDecodeQuality;

// `count` pictures `interval` s apart, each `lateness` s after its time.
struct TRun {
  int count;
  double interval;
  double lateness;
};

struct TPaceCase {
  const char* name;
  std::vector<TRun> runs;
  std::vector<Q> changes;  // the quality after each change, in order
};

// 64 pictures a second: the spans are whole numbers of pictures and the sums
// exact. A window closes at its 17th picture (16 intervals), the next one
// opens at the picture after it; the caught-up span is 64 intervals.
constexpr double kFrame = 1.0 / 64;
constexpr double kLate = 0.03;
constexpr double kEarly = -0.05;

// Feeds the runs from time 0 on; the qualities the pace changed to.
std::vector<Q> Changes(TDecodePace& pace, const std::vector<TRun>& runs) {
  std::vector<Q> changes;
  double now = 0;
  for (const TRun& run : runs) {
    for (int i = 0; i < run.count; ++i) {
      if (pace.OnPicture(now, run.lateness)) changes.push_back(pace.Quality());
      now += run.interval;
    }
  }
  return changes;
}

// `times` repetitions of `pattern`.
std::vector<TRun> Repeat(const std::vector<TRun>& pattern, int times) {
  std::vector<TRun> runs;
  for (int i = 0; i < times; ++i) runs.insert(runs.end(), pattern.begin(), pattern.end());
  return runs;
}

}  // namespace

TEST(DecodePaceTest, LowersWhileBehindAndReturnsStepByStepOnceCaughtUp) {
  const TPaceCase cases[] = {
      {"on time: full quality", {{200, kFrame, kEarly}}, {}},
      {"late for less than a window: nothing changes", {{16, kFrame, kLate}}, {}},
      {"late for a window: one step down", {{17, kFrame, kLate}}, {Q::kNoNonRefFilter}},
      {"late on and on: down to the cheapest, no further",
       {{200, kFrame, kLate}},
       {Q::kNoNonRefFilter, Q::kNoNonRefPictures, Q::kNoLoopFilter}},
      // Late pictures are dropped early, so the decoder gets to the next one
      // just in time: half late is behind.
      {"every other picture late: behind",
       Repeat({{1, kFrame, kLate}, {1, kFrame, -0.001}}, 9),
       {Q::kNoNonRefFilter}},
      {"every third picture late: not behind",
       Repeat({{1, kFrame, kLate}, {2, kFrame, kEarly}}, 70),
       {}},
      {"one late picture in a slow window is not enough", {{1, 0.3, kLate}, {1, 0.3, kEarly}}, {}},
      {"unknown lateness counts for nothing",
       {{16, kFrame, kLate}, {5, kFrame, NAN}, {1, kFrame, kLate}},
       {Q::kNoNonRefFilter}},
      {"caught up for less than the span: stays down",
       {{17, kFrame, kLate}, {63, kFrame, kEarly}},
       {Q::kNoNonRefFilter}},
      {"caught up for the span: back to full",
       {{17, kFrame, kLate}, {64, kFrame, kEarly}},
       {Q::kNoNonRefFilter, Q::kFull}},
      {"a late picture restarts the caught-up span",
       {{17, kFrame, kLate}, {40, kFrame, kEarly}, {1, kFrame, kLate}, {63, kFrame, kEarly}},
       {Q::kNoNonRefFilter}},
      {"from the cheapest back up one step a span",
       {{51, kFrame, kLate}, {192, kFrame, kEarly}},
       {Q::kNoNonRefFilter, Q::kNoNonRefPictures, Q::kNoLoopFilter, Q::kNoNonRefPictures,
        Q::kNoNonRefFilter, Q::kFull}},
      {"the window counts time, not pictures: three slow late pictures lower it",
       {{3, 0.15, kLate}},
       {Q::kNoNonRefFilter}},
      {"behind again after catching up: down again",
       {{17, kFrame, kLate}, {64, kFrame, kEarly}, {25, kFrame, kLate}},
       {Q::kNoNonRefFilter, Q::kFull, Q::kNoNonRefFilter}},
  };
  for (const TPaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDecodePace pace;
    EXPECT_EQ(Changes(pace, c.runs), c.changes);
  }
}

TEST(DecodePaceTest, ResetReturnsToFullQualityAndForgetsTheRun) {
  TDecodePace pace;
  Changes(pace, {{17, kFrame, kLate}});
  ASSERT_EQ(pace.Quality(), Q::kNoNonRefFilter);
  pace.Reset();
  EXPECT_EQ(pace.Quality(), Q::kFull);
  // The run before the reset does not count toward the next step.
  EXPECT_EQ(Changes(pace, {{16, kFrame, kLate}}), std::vector<Q>{});
}

TEST(DecodePaceTest, EachQualityDiscardsAtLeastWhatTheOneBeforeDoes) {
  const struct {
    Q quality;
    AVDiscard skipFrame;
    AVDiscard skipLoopFilter;
  } cases[] = {
      {Q::kFull, AVDISCARD_DEFAULT, AVDISCARD_DEFAULT},
      {Q::kNoNonRefFilter, AVDISCARD_DEFAULT, AVDISCARD_NONREF},
      {Q::kNoNonRefPictures, AVDISCARD_NONREF, AVDISCARD_NONREF},
      {Q::kNoLoopFilter, AVDISCARD_NONREF, AVDISCARD_ALL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DecodeQualityText(c.quality));
    const TDecodeDiscards d = DiscardsFor(c.quality);
    EXPECT_EQ(d.SkipFrame, c.skipFrame);
    EXPECT_EQ(d.SkipLoopFilter, c.skipLoopFilter);
  }
}

namespace {

// Holds the video decoder thread for `holdMs` at each picture it queues
// whose pts is in [from, to) seconds: the decoder falls behind the sound
// there, and keeps up again after it.
class TSlowQueuePlayer : public THeadlessPlayer {
 public:
  TSlowQueuePlayer(double from, double to, int holdMs) : from_(from), to_(to), hold_ms_(holdMs) {}
  int QueuePicture(TVideoState* is, AVFrame* frame, double pts, double duration, int64_t pos,
                   int serial) override {
    if (pts >= from_ && pts < to_) std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms_));
    return THeadlessPlayer::QueuePicture(is, frame, pts, duration, pos, serial);
  }

 private:
  const double from_;
  const double to_;
  const int hold_ms_;
};

}  // namespace

using DecodePacePlaybackTest = PlaybackTest;

// The decoder held back from 1 s to 2.5 s of the clip lowers its quality and
// returns to full quality once it keeps up again; the pictures it shows stay
// in order throughout.
TEST_F(DecodePacePlaybackTest, DecoderKeptBehindLowersItsQualityAndReturnsToFull) {
  const std::string clip = AVClip30s();
  ASSERT_FALSE(clip.empty());
  TSlowQueuePlayer player(1.0, 2.5, 200);
  player.SetPictureChecksums(false);
  ASSERT_TRUE(player.OpenMedia(clip, 0, false, true)) << player.LastErrorMessage();
  const bool restored =
      WaitUntil([&] { return player.PlaybackStats().DecodeQualityRestored > 0; }, 25000);
  const TPlaybackStatsSnapshot stats = player.PlaybackStats();
  player.Stop(true);
  EXPECT_GT(stats.DecodeQualityLowered, 0) << "the decoder never lowered its quality";
  EXPECT_TRUE(restored) << "the decoder did not return to full quality";

  const auto pictures = player.ShownPictures();
  ASSERT_FALSE(pictures.empty());
  for (size_t i = 1; i < pictures.size(); ++i)
    ASSERT_GT(pictures[i].Pts, pictures[i - 1].Pts) << "picture " << i;
  // Pictures from after the held stretch were shown.
  EXPECT_GT(pictures.back().Pts, 2500000);
}
