#pragma once
// TPictureTiming: the picture timing of a display refresh, shared by the
// back ends through TFFBasePlayer::AdvancePictures. It gathers the picture
// queue's head pictures and the clocks for the picture scheduler
// (SchedulePicture, picture_scheduler.h) and carries out its decisions on
// the video state.
//
// It is built from what it needs: the player's side through
// TPictureTimingHost (picture_host.h) and the player's picture lock, passed
// in by the engine.
//
// Threads: the play thread, with the play lock held; AdvancePictures takes
// the picture queue's mutex around the video clock update and NextPicture
// the given picture lock.

#include "platform/locks.h"

class TPictureTimingHost;
struct TFrameQueue;
struct TVideoState;

class TPictureTiming {
 public:
  // For a video state with a video stream: skips pictures of an old serial;
  // while paused keeps the video clock on the waiting picture; otherwise
  // waits for the next picture's time (lowering remainingTime), drops
  // pictures that are late or still before a seek's target, expires
  // subtitles (the host's ExpireOutputSubtitles), advances to the due picture,
  // ends a step and sets ForceRefresh. True when a new picture became the
  // shown one (the last shown slot of the picture queue); that also ends an
  // open-paused or paused-seek wait. The back end then draws the shown
  // picture when ForceRefresh is set and calls NotePictureShown for a new
  // one.
  static bool AdvancePictures(TPictureTimingHost& host, TCriticalSection& pictureLock,
                              TVideoState* is, double& remainingTime);
  // FrameQueueNext of `queue` under the player's picture lock (advancing
  // releases the frame of the picture shown so far, which GetCurrentFrame
  // may be reading).
  static void NextPicture(TCriticalSection& pictureLock, TFrameQueue& queue);
  // The back end has put the picture AdvancePictures chose on screen: the
  // time that took since the choice goes into the smoothed present cost the
  // scheduler starts the next pictures early by.
  static void NotePresented(TVideoState* is);
  // Drops the subtitles whose time is over at the video clock (the engine's
  // ExpireSubtitles; back ends that drew a subtitle clear it too).
  static void ExpireSubtitles(TVideoState* is);
  // Whether the first subtitle waiting is still (or not yet) due at
  // videoPts. The subtitle queue holds one.
  static bool SubtitleIsCurrent(TVideoState* is, double videoPts);
};
