// Picture scheduling: the decisions of one refresh step for a 25 fps stream
// (table), the frame timer over a run of refreshes with a stall, and
// subtitle expiry. The time is given explicitly; nothing here sleeps.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "engine/video/picture_scheduler.h"
#include "mediasuite/player.h"

// Failure messages name the action.
void PrintTo(TPictureAction action, std::ostream* os) {
  static const char* const kNames[] = {"skip stale", "hold paused", "wait until due", "drop late",
                                       "show"};
  *os << kNames[static_cast<int>(action)];
}

namespace {

// Times are binary fractions so that the sums compare exactly: a 32 fps
// stream, and a refresh that looks again within 1/128 s.
constexpr double kFrame = 1.0 / 32;
constexpr double kTick = 1.0 / 128;
constexpr double kShownAt = 10.0;
constexpr double kDue = kShownAt + kFrame;
using A = TPictureAction;

// Playing on serial 1 against the audio clock, in step with it: the picture
// at 1 s on screen since kShownAt, the next one due now, one more behind it.
TPictureSchedulerInput PlayingAtHeadTime() {
  TPictureSchedulerInput in;
  in.Shown = {1.0, kFrame, 1};
  in.Head = {1.0 + kFrame, kFrame, 1};
  in.HasNext = true;
  in.Next = {1.0 + 2 * kFrame, kFrame, 1};
  in.QueueSerial = 1;
  in.FrameTimer = kShownAt;
  in.Now = kDue;
  in.Sync.MasterSyncType = kSyncAudioMaster;
  in.Sync.VideoClock = 1.0;
  in.Sync.MasterClock = 1.0;
  in.RemainingTime = kTick;
  return in;
}

// The head was due a frame ago: its successor is due now as well.
void Late(TPictureSchedulerInput& in) { in.FrameTimer = kShownAt - 2 * kFrame; }
constexpr double kLateTimer = kShownAt - kFrame;  // the timer after showing it

struct TDecisionCase {
  const char* name;
  std::function<void(TPictureSchedulerInput&)> change;
  A action;
  double frameTimer;  // NaN: left as it was
  bool clockToHead;
  double remaining = kTick;
  bool pauseAfterStep = false;
  bool expireSubtitles = false;
  bool markStale = false;
};

constexpr double kKept = NAN;

}  // namespace

TEST(PictureSchedulerTest, DecidesOneRefreshStep) {
  const TDecisionCase cases[] = {
      {"due picture: shown, timer on by one frame", [](auto&) {}, A::kShow, kDue, true},
      {"first picture (nothing shown yet, timer unset): shown, timer to now",
       [](auto& in) {
         in.Shown = in.Head;
         in.FrameTimer = 0;
       },
       A::kShow, kDue, true},
      {"before its time: wait exactly until due",
       [](auto& in) {
         in.Now = kShownAt + kFrame / 4;
         in.RemainingTime = 0.1;
       },
       A::kWaitUntilDue, kKept, false, 3 * kFrame / 4},
      {"before its time, refresh due sooner: its wake-up kept",
       [](auto& in) { in.Now = kShownAt + kFrame / 8; }, A::kWaitUntilDue, kKept, false, kTick},
      {"video 0.125 s behind the master: shown at once",
       [](auto& in) {
         in.Now = kShownAt;
         in.Sync.VideoClock = 0.875;
       },
       A::kShow, kShownAt, true},
      {"video 0.0625 s ahead of the master: waits a doubled frame",
       [](auto& in) {
         in.Sync.VideoClock = 1.0625;
         in.RemainingTime = 1;
       },
       A::kWaitUntilDue, kKept, false, kFrame},
      {"head of an old serial: skipped", [](auto& in) { in.Head.Serial = 0; }, A::kSkipStale,
       kKept, false},
      {"seek requested in pause: the head is from before it",
       [](auto& in) {
         in.Paused = true;
         in.PausedSeek = TPausedSeek::kRequested;
       },
       A::kSkipStale, kKept, false, kTick, false, false, true},
      {"new serial after a seek: timer restarts, shown at once",
       [](auto& in) {
         in.Shown.Serial = 0;
         in.FrameTimer = 3.0;
         in.Now = kShownAt + kTick;
       },
       A::kShow, kShownAt + kTick, true},
      {"paused: held, video clock kept on the head", [](auto& in) { in.Paused = true; },
       A::kHoldPaused, kKept, true},
      {"paused after a serial change: held, timer restarts",
       [](auto& in) {
         in.Paused = true;
         in.Shown.Serial = 0;
       },
       A::kHoldPaused, kDue, true},
      {"opened paused: the first picture is shown",
       [](auto& in) {
         in.Paused = true;
         in.OpenPausedWait = true;
       },
       A::kShow, kDue, true},
      {"paused seek, its picture decoded: shown",
       [](auto& in) {
         in.Paused = true;
         in.PausedSeek = TPausedSeek::kFirstPictureDecoded;
       },
       A::kShow, kDue, true},
      {"late under 0.1 s, FrameDrop 0: shown, timer keeps the cadence",
       [](auto& in) {
         Late(in);
         in.FrameDrop = 0;
       },
       A::kShow, kLateTimer, true},
      {"late over 0.1 s: timer jumps to now, nothing dropped",
       [](auto& in) { in.FrameTimer = kShownAt - 0.5; }, A::kShow, kDue, true},
      {"late, FrameDrop auto, audio master: dropped", Late, A::kDropLate, kLateTimer, true},
      {"a frame late, its successor due just now: shown",
       [](auto& in) { in.FrameTimer = kShownAt - kFrame; }, A::kShow, kShownAt, true},
      {"its successor due a tick ago, within the grace: shown",
       [](auto& in) { in.FrameTimer = kShownAt - kFrame - kTick; }, A::kShow, kShownAt - kTick,
       true},
      {"its successor due two ticks ago, within the grace: shown",
       [](auto& in) { in.FrameTimer = kShownAt - kFrame - 2 * kTick; }, A::kShow,
       kShownAt - 2 * kTick, true},
      {"due within the present lead: chosen ahead of its time",
       [](auto& in) {
         in.Now = kDue - kTick;
         in.PresentLead = kTick;
       },
       A::kShow, kDue, true},
      {"the present lead is at most the delay: waits the rest",
       [](auto& in) {
         in.Now = kDue - kFrame - kTick;
         in.PresentLead = 2 * kFrame;
       },
       A::kWaitUntilDue, kKept, false, kTick},
      {"the present lead does not make a picture later: shown within the grace",
       [](auto& in) {
         in.FrameTimer = kShownAt - kFrame - 2 * kTick;
         in.PresentLead = 2 * kTick;
       },
       A::kShow, kShownAt - 2 * kTick, true},
      {"its successor due three ticks ago, past the grace: dropped",
       [](auto& in) { in.FrameTimer = kShownAt - kFrame - 3 * kTick; }, A::kDropLate,
       kShownAt - 3 * kTick, true},
      {"late, FrameDrop auto, video master: shown",
       [](auto& in) {
         Late(in);
         in.Sync.MasterSyncType = kSyncVideoMaster;
       },
       A::kShow, kLateTimer, true},
      {"late, FrameDrop 1, video master: dropped",
       [](auto& in) {
         Late(in);
         in.FrameDrop = 1;
         in.Sync.MasterSyncType = kSyncVideoMaster;
       },
       A::kDropLate, kLateTimer, true},
      {"late, capture device: shown",
       [](auto& in) {
         Late(in);
         in.CaptureDevice = true;
       },
       A::kShow, kLateTimer, true},
      {"late, last picture waiting: shown",
       [](auto& in) {
         Late(in);
         in.HasNext = false;
       },
       A::kShow, kLateTimer, true},
      {"catching up after a seek, FrameDrop 0: dropped although on time",
       [](auto& in) {
         in.CatchUp = true;
         in.FrameDrop = 0;
       },
       A::kDropLate, kDue, true},
      {"catching up, last picture waiting: shown",
       [](auto& in) {
         in.CatchUp = true;
         in.HasNext = false;
       },
       A::kShow, kDue, true},
      {"step: shown although late, then paused",
       [](auto& in) {
         Late(in);
         in.Step = true;
       },
       A::kShow, kLateTimer, true, kTick, true},
      {"step with a forced refresh: shown, no pause",
       [](auto& in) {
         in.Step = true;
         in.ForceRefresh = true;
       },
       A::kShow, kDue, true},
      {"step while opened paused: shown, already paused",
       [](auto& in) {
         in.Step = true;
         in.Paused = true;
         in.OpenPausedWait = true;
       },
       A::kShow, kDue, true},
      {"subtitles open: expired when a picture is shown",
       [](auto& in) { in.SubtitleStream = true; }, A::kShow, kDue, true, kTick, false, true},
      {"subtitles open, picture not due: nothing expired",
       [](auto& in) {
         in.SubtitleStream = true;
         in.Now = kShownAt;
       },
       A::kWaitUntilDue, kKept, false, kTick},
      {"head without pts: due after the shown picture's duration, clock left",
       [](auto& in) { in.Head.Pts = NAN; }, A::kShow, kDue, false},
  };
  for (const TDecisionCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPictureSchedulerInput in = PlayingAtHeadTime();
    c.change(in);
    const TPictureDecision d = SchedulePicture(in);
    EXPECT_EQ(d.Action, c.action);
    EXPECT_EQ(d.FrameTimerChanged, !std::isnan(c.frameTimer));
    if (d.FrameTimerChanged && !std::isnan(c.frameTimer)) {
      EXPECT_EQ(d.FrameTimer, c.frameTimer);
    }
    EXPECT_EQ(d.UpdateVideoClock, c.clockToHead);
    EXPECT_EQ(d.RemainingTime, c.remaining);
    EXPECT_EQ(d.PauseAfterStep, c.pauseAfterStep);
    EXPECT_EQ(d.ExpireSubtitles, c.expireSubtitles);
    EXPECT_EQ(d.MarkHeadStale, c.markStale);
  }
}

namespace {

constexpr double kStart = 64.0;
constexpr int kFrameTicks = 4;  // kFrame in refresh ticks

// A stream of pictures one kFrame apart from pts 0 against the video
// clock, refreshed as the display refresh does it: decide, carry out, ask
// again after a skip or a drop.
class TRefreshRun {
 public:
  TRefreshRun(int pictures, int frameDrop) : frameDrop_(frameDrop) {
    for (int i = 0; i < pictures; ++i) pts_.push_back(i * kFrame);
  }

  // One refresh at refresh tick `tick`: the index of the picture shown, -1 none.
  int Refresh(int tick) {
    while (head_ < pts_.size()) {
      TPictureSchedulerInput in;
      in.Shown = {pts_[shown_ < 0 ? head_ : static_cast<size_t>(shown_)], kFrame, 1};
      in.Head = {pts_[head_], kFrame, 1};
      in.HasNext = head_ + 1 < pts_.size();
      if (in.HasNext) in.Next = {pts_[head_ + 1], kFrame, 1};
      in.QueueSerial = 1;
      in.FrameDrop = frameDrop_;
      in.FrameTimer = frameTimer_;
      in.Sync.MasterSyncType = kSyncVideoMaster;
      in.Now = kStart + tick * kTick;
      in.RemainingTime = kTick;
      const TPictureDecision d = SchedulePicture(in);
      if (d.FrameTimerChanged) frameTimer_ = d.FrameTimer;
      if (d.Action == A::kWaitUntilDue || d.Action == A::kHoldPaused) return -1;
      shown_ = static_cast<int>(head_++);
      if (d.Action == A::kShow) return shown_;
      ++drops_;
    }
    return -1;
  }

  // Refreshes at ticks [from, to): (tick, picture index) of each picture shown.
  std::vector<std::pair<int, int>> Run(int from, int to) {
    std::vector<std::pair<int, int>> shown;
    for (int tick = from; tick < to; ++tick)
      if (int picture = Refresh(tick); picture >= 0) shown.emplace_back(tick, picture);
    return shown;
  }

  int Drops() const { return drops_; }

 private:
  std::vector<double> pts_;
  int frameDrop_;
  size_t head_ = 0;
  int shown_ = -1;
  double frameTimer_ = 0;
  int drops_ = 0;
};

}  // namespace

// Pictures keep their cadence from the first one shown. When the refresh
// stalls, a lag under 0.1 s is made up by showing the pictures due meanwhile
// at the next refreshes (or dropping the ones whose successors are overdue by
// more than the grace, late drops on); a longer
// lag restarts the cadence at the first refresh after the stall instead of
// showing a burst.
TEST(PictureSchedulerTest, FrameTimerKeepsCadenceAndCatchesUpAfterStalls) {
  using TShown = std::vector<std::pair<int, int>>;
  struct TCase {
    const char* name;
    int frameDrop;
    int resumeTick;  // the refresh stalls from tick 10 to this one
    TShown shown;    // in the 12 ticks from resumeTick
    int drops;
  } cases[] = {
      // Picture 3 was due at tick 12, picture 4 at 16, picture 5 at 20.
      {"lag of 9 ticks, FrameDrop 0: pictures due meanwhile follow", 0, 21,
       {{21, 3}, {22, 4}, {23, 5}, {24, 6}, {28, 7}, {32, 8}}, 0},
      {"lag of 9 ticks, late drops on: the pictures past the grace dropped", 1, 21,
       {{21, 4}, {22, 5}, {24, 6}, {28, 7}, {32, 8}}, 1},
      {"lag of 0.25 s, FrameDrop 0: cadence restarts", 0, 44, {{44, 3}, {48, 4}, {52, 5}}, 0},
      {"lag of 0.25 s, late drops on: cadence restarts, no drop", 1, 44,
       {{44, 3}, {48, 4}, {52, 5}}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRefreshRun run(20, c.frameDrop);
    EXPECT_EQ(run.Run(0, 10), (TShown{{0, 0}, {4, 1}, {8, 2}}));
    EXPECT_EQ(run.Run(c.resumeTick, c.resumeTick + 12), c.shown);
    EXPECT_EQ(run.Drops(), c.drops);
  }
}

TEST(PictureSchedulerTest, PresentCostMovesAnEighthTowardEachBoundedCost) {
  const struct {
    const char* name;
    double smoothed;
    double cost;
    double next;
  } cases[] = {
      {"from nothing", 0, 0.008, 0.001},
      {"steady", 0.008, 0.008, 0.008},
      {"a stall counts as the bound", 0, 1.0, kMaxPresentCost / 8},
      {"a clock step back counts as nothing", 0.008, -1.0, 0.007},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(NextPresentCost(c.smoothed, c.cost), c.next);
  }
}

TEST(PictureSchedulerTest, SubtitleStaysUntilItEndsOrTheNextOneStarts) {
  const TSubtitleTime first{10.0, 0.0, 2.0, 1};  // shown from 10 s to 12 s
  const TSubtitleTime nextAt11{11.0, 0.0, 2.0, 1};
  const TSubtitleTime nextAt13{13.0, 0.0, 2.0, 1};
  struct TCase {
    const char* name;
    const TSubtitleTime* after;
    int queueSerial;
    double videoPts;
    bool stays;
  } cases[] = {
      {"before its start: waits", nullptr, 1, 9.0, true},
      {"on screen", nullptr, 1, 11.5, true},
      {"at its end", nullptr, 1, 12.0, true},
      {"after its end: expired", nullptr, 1, 12.01, false},
      {"old serial: expired", nullptr, 2, 11.0, false},
      {"next one started: replaced", &nextAt11, 1, 11.5, false},
      {"next one at its start: kept", &nextAt11, 1, 11.0, true},
      {"next one later, after the end: expired", &nextAt13, 1, 12.5, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SubtitleStays(first, c.after, c.queueSerial, c.videoPts), c.stays);
  }
}
