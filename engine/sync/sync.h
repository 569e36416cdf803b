#pragma once
// Synchronisation of audio and video against the master clock.
//
// Threads: GetMasterSyncType is called by the decoders, the audio output, the
// display refresh and the application's thread; the cache fields it fills
// are relaxed atomics of the video state. CheckExternalClockSpeed,
// ComputeTargetDelay, FrameDuration, TakeSyncSnapshot and UpdateVideoPTS run
// on the display refresh. TargetDelay and PictureDuration are pure and run
// anywhere. ToggleStreamPause runs on the application's thread.
// A stream counts as open while the video state's stream pointer
// (VideoStream, AudioStream) is set.

#include <cmath>
#include <functional>

#include "engine/sync/clock.h"
#include "mediasuite/player.h"

struct TVideoState;
struct TFrameSlot;
class TEvent;

constexpr double kSyncThresholdMin = 0.04;
constexpr double kSyncThresholdMax = 0.1;
constexpr double kSyncFrameDupThreshold = 0.1;
constexpr int kExternalClockMinFrames = 2;
constexpr int kExternalClockMaxFrames = 10;
constexpr double kExternalClockSpeedMin = 0.900;
constexpr double kExternalClockSpeedMax = 1.010;
constexpr double kExternalClockSpeedStep = 0.001;

// The master clock's type, computed from the sync type and the open streams
// on the first call and cached until DropMasterSyncCache.
int GetMasterSyncType(TVideoState& is);
// Forgets the cached master type (the sync type was changed).
void DropMasterSyncCache(TVideoState& is);

double GetMasterClock(TVideoState& is);
double GetMasterClockAt(TVideoState& is, double now);

// Steps the external clock's speed by the fill of the video and audio queues.
void CheckExternalClockSpeed(TVideoState& is);
void CheckExternalClockSpeedAt(TVideoState& is, double now);
// The display refresh's first step: CheckExternalClockSpeed while playing a
// real-time input against the external clock.
void FollowRealtimeInput(TVideoState& is);

// What the delay correction reads of a video state, taken at one time.
struct TSyncSnapshot {
  int MasterSyncType = kSyncAudioMaster;
  double VideoClock = NAN;   // the video clock's value, NaN none
  double MasterClock = NAN;  // the master clock's value, NaN none
  double ExternalClockSpeed = 1.0;
  double MaxFrameDuration = 3600.0;  // seconds
};
TSyncSnapshot TakeSyncSnapshot(TVideoState& is, double now);

// Delay before the next picture, `delay` being the nominal duration of the
// picture on screen: lengthened or shortened to bring the video clock
// toward the master clock.
double TargetDelay(double delay, const TSyncSnapshot& sync);
double ComputeTargetDelay(TVideoState& is, double delay);
double ComputeTargetDelayAt(TVideoState& is, double delay, double now);

// The timing of one queued picture.
struct TPictureTime {
  double Pts = NAN;     // seconds, NaN unknown
  double Duration = 0;  // seconds
  int Serial = 0;       // packet serial
};

// Display duration of `picture` given the picture after it: the distance of
// their pts, or the picture's own duration when that distance is unknown, not
// positive or beyond maxFrameDuration; 0 across a serial change.
double PictureDuration(const TPictureTime& picture, const TPictureTime& next,
                       double maxFrameDuration);
double FrameDuration(const TVideoState& is, const TFrameSlot& slot, const TFrameSlot& next);
// A slot's timing.
TPictureTime PictureTimeOf(const TFrameSlot& slot);

// Sets the video clock and lets the external clock follow it.
void UpdateVideoPTS(TVideoState& is, double pts, int serial);
void UpdateVideoPTSAt(TVideoState& is, double pts, int serial, double now);

// What the pause toggle needs from its player. The events are the player's
// manual-reset signals: SeekDone is set when no seek is pending (read thread),
// VideoFrame when the video decoder has handled a picture.
struct TPauseLink {
  TEvent* SeekDone = nullptr;
  TEvent* VideoFrame = nullptr;
  // True while the player still has a current video state.
  std::function<bool()> HasVideoState;
  bool UnpauseVideoClock = false;  // the player's UnpauseVideoClock
};

// Application's thread: pauses a playing `is` or resumes a paused one. Waits
// at most 250 ms for each signal (and sets it when the wait timed out), so a
// stuck read thread or decoder cannot hold the caller.
void ToggleStreamPause(const TPauseLink& link, TVideoState& is);
void ToggleStreamPauseAt(const TPauseLink& link, TVideoState& is, double now);
