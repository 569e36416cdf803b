#pragma once
// Picture scheduling of the display refresh: which picture of the picture
// queue is due, and when to look again, as a pure decision.
//
// The rule, for the head of the queue (the next picture) against the picture
// on screen:
//  - a head of another serial than the video packet queue's is stale, and so
//    is every head while a seek made in pause waits for its first picture:
//    skip it and ask again;
//  - a head of another serial than the picture on screen restarts the frame
//    timer at now;
//  - paused (and neither opened paused nor seeking in pause): hold, the video
//    clock kept on the head;
//  - otherwise the head is due at frame timer + delay, the delay being the
//    duration of the picture on screen corrected toward the master clock
//    (TargetDelay), less the present lead (what drawing takes, at most the
//    delay, so that the picture reaches the screen when it is due; the
//    lateness below is judged at the refresh's own time); before then:
//    wait, the wake-up lowered to the time left;
//  - due: the frame timer moves on by the delay, or to now when it lags more
//    than kSyncThresholdMax behind; the video clock takes the head's pts;
//    when a picture follows and no step is pending, the head is dropped when
//    its successor has been due for longer than a grace (a picture's
//    duration, at most kLateDropGraceMax: a refresh a little late still
//    shows it)
//    (the late drop, when FrameDrop allows it and the input is not a capture
//    device) or while catching up after a seek,
//    and the caller asks again; else the head is shown, the subtitles are
//    expired, and a step pauses the playback.
//
// No locks, no clock reads, no video state: the caller (the refresh,
// TFFBasePlayer::AdvancePictures) gathers the inputs, applies the decision
// and asks again after a skip or a drop. Any thread may call these functions.

#include "engine/open/playback_phases.h"
#include "engine/sync/sync.h"

// Seconds: the most a picture's successor may be overdue before the picture
// is dropped as late rather than shown.
constexpr double kLateDropGraceMax = 0.02;

// Everything one decision reads.
struct TPictureSchedulerInput {
  TPictureTime Shown;   // the picture on screen (the queue's last shown slot)
  TPictureTime Head;    // the next picture
  bool HasNext = false;  // a picture waits after the head
  TPictureTime Next;    // that picture, when HasNext
  int QueueSerial = 0;  // the video packet queue's serial
  bool Paused = false;
  bool OpenPausedWait = false;  // opened paused, its first picture not shown yet
  TPausedSeek PausedSeek = TPausedSeek::kNone;
  bool Step = false;            // a frame step is pending
  bool ForceRefresh = false;
  bool CatchUp = false;         // a seek's pictures before its target are being dropped
  bool CaptureDevice = false;   // the input is a capture device: never dropped for lateness
  bool SubtitleStream = false;  // a subtitle stream is open
  int FrameDrop = -1;           // the player's FrameDrop: 0 never, > 0 always, < 0 not against the video clock
  double FrameTimer = 0;        // seconds: when the picture on screen became due
  TSyncSnapshot Sync;           // the clocks at Now
  double Now = 0;               // seconds, the clocks' time base
  double RemainingTime = 0;     // seconds until the refresh looks again at the latest
  // Seconds the back end takes from choosing a picture to having it on
  // screen (smoothed, NextPresentCost): the head is chosen that much before
  // it is due, at most the delay ahead, so that it reaches the screen on
  // time rather than that much late.
  double PresentLead = 0;
};

enum class TPictureAction {
  kSkipStale,     // advance past the head and ask again
  kHoldPaused,    // keep the picture on screen (paused)
  kWaitUntilDue,  // keep the picture on screen until RemainingTime has passed
  kDropLate,      // count a late drop, advance past the head and ask again
  kShow,          // advance: the head becomes the picture on screen
};

struct TPictureDecision {
  TPictureAction Action = TPictureAction::kWaitUntilDue;
  // The head's serial becomes -1: it is from before a seek made in pause.
  bool MarkHeadStale = false;
  // The frame timer becomes FrameTimer.
  bool FrameTimerChanged = false;
  double FrameTimer = 0;
  // The video clock takes the head's pts and serial.
  bool UpdateVideoClock = false;
  // The input's RemainingTime, lowered to the time until the head is due.
  double RemainingTime = 0;
  // With kShow: drop the subtitles whose time is over.
  bool ExpireSubtitles = false;
  // With kShow: the step ends; pause the playback.
  bool PauseAfterStep = false;
};

TPictureDecision SchedulePicture(const TPictureSchedulerInput& in);

// The smoothed present cost after a picture took `cost` seconds from its
// choice to the screen: an eighth of the way from `smoothed` to the cost,
// the cost taken as at most kMaxPresentCost (a stall is not a cost).
constexpr double kMaxPresentCost = 0.05;
double NextPresentCost(double smoothed, double cost);

// The timing of one queued subtitle.
struct TSubtitleTime {
  double Pts = 0;           // seconds
  double StartDisplay = 0;  // seconds after Pts
  double EndDisplay = 0;    // seconds after Pts
  int Serial = 0;           // packet serial
};

// Whether the first waiting subtitle stays at the video clock's videoPts:
// of the subtitle queue's serial, not ended, and not replaced by `after`
// (the subtitle behind it, nil none) having started. The refresh expires
// subtitles from the head until one stays.
bool SubtitleStays(const TSubtitleTime& first, const TSubtitleTime* after, int queueSerial,
                   double videoPts);
