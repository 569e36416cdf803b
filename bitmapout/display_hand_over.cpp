// TBitmapOutput's hand-over of pictures and visualisations to the main
// thread. The play thread copies what the application is to see into a
// bitmap of the player's own and posts a call (PostToMainThread) that raises
// the event there. It never waits for the main thread, so a handler may stop,
// open or destroy the player, and the play thread is never stuck behind a
// main thread that does not serve. One delivery per kind is in flight: a
// newer picture replaces a waiting one, and one that arrives while the
// handler still draws the previous copy is skipped (the next refresh hands
// over the next).

#include <mutex>

#include "bitmapout/bitmap_output.h"
#include "engine/player/handler_error.h"
#include "platform/lock.h"
#include "platform/main_thread.h"

void TBitmapOutput::HandOverVideo(TVideoState* is, TBitmap& bitmap, float aspectRatio,
                                  int64_t pts) {
  {
    TLockGuard guard(hand_over_lock_);
    if (drawing_video_) return;
    {
      TLockGuard source(bitmap.Canvas());
      TLockGuard target(handed_video_.Canvas());
      handed_video_.CopyFrom(bitmap);
    }
    handed_video_state_ = is;
    handed_video_aspect_ = aspectRatio;
    handed_video_pts_ = pts;
    if (video_posted_) return;
    video_posted_ = true;
  }
  PostToMainThread(&player_, [this, alive = alive_] {
    if (alive->load()) DeliverVideo();
  });
}

void TBitmapOutput::DeliverVideo() {
  const std::shared_ptr<std::atomic<bool>> alive = alive_;
  float aspectRatio;
  int64_t pts;
  {
    TLockGuard guard(hand_over_lock_);
    video_posted_ = false;
    // A picture of a playback that has ended since is not shown.
    if (!player_.OnDisplayVideo.Assigned() || !handed_video_state_ ||
        handed_video_state_ != host_.CurrentVideoState())
      return;
    drawing_video_ = true;
    aspectRatio = handed_video_aspect_;
    pts = handed_video_pts_;
  }
  // The copy is written only while drawing_video_ is clear.
  try {
    player_.OnDisplayVideo(&player_, &handed_video_, aspectRatio, pts);
  } catch (...) {
    if (alive->load()) LogCurrentException(&player_, llError, "Error in OnDisplayVideo event: ");
  }
  if (!alive->load()) return;  // the handler destroyed the player
  TLockGuard guard(hand_over_lock_);
  drawing_video_ = false;
}

void TBitmapOutput::HandOverAudio() {
  {
    TLockGuard guard(hand_over_lock_);
    if (drawing_audio_) return;
    {
      TLockGuard bitmapGuard(audio_lock_);
      TLockGuard source(audio_bitmap_.Canvas());
      TLockGuard target(handed_audio_.Canvas());
      handed_audio_.CopyFrom(audio_bitmap_);
    }
    if (audio_posted_) return;
    audio_posted_ = true;
  }
  PostToMainThread(&player_, [this, alive = alive_] {
    if (alive->load()) DeliverAudio();
  });
}

void TBitmapOutput::DeliverAudio() {
  const std::shared_ptr<std::atomic<bool>> alive = alive_;
  float aspectRatio;
  {
    TLockGuard guard(hand_over_lock_);
    audio_posted_ = false;
    if (!player_.OnDisplayAudio.Assigned() || !host_.CurrentVideoState()) return;
    drawing_audio_ = true;
    aspectRatio = handed_audio_.Height() > 0 ? static_cast<float>(handed_audio_.Width()) /
                                                   static_cast<float>(handed_audio_.Height())
                                             : 0.0f;
  }
  try {
    player_.OnDisplayAudio(&player_, &handed_audio_, aspectRatio, player_.CurrentPTS());
  } catch (...) {
    if (alive->load()) LogCurrentException(&player_, llError, "Error in OnDisplayAudio event: ");
  }
  if (!alive->load()) return;
  TLockGuard guard(hand_over_lock_);
  drawing_audio_ = false;
}

void TBitmapOutput::HandOverClear() {
  PostToMainThread(&player_, [this, alive = alive_] {
    if (alive->load()) player_.OnClearVideo(&player_);
  });
}

void TBitmapOutput::StopHandOver() {
  alive_->store(false);
  CancelMainThreadPosts(&player_);
}
