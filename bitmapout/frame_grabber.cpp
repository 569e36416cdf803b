// TFrameGrabber: a paused bitmap player that makes an exact seek per grab.

#include "bitmapout/frame_grabber.h"

#include <algorithm>
#include <atomic>

#include "engine/decode/frame_queue.h"
#include "engine/open/video_state.h"
#include "engine/player/player_engine.h"
#include "mediasuite/bitmap_player.h"
#include "platform/lock.h"
#include "platform/main_thread.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
// How often a grab looks whether its picture is on the (virtual) screen.
constexpr uint32_t kGrabPollMs = 1;

}  // namespace

// The grabber's player: a bitmap player whose display only marks which
// picture it holds (no conversion at display time; the grab converts the
// one it wants).
class TGrabPlayer : public DIRUzurad {
 public:
  TGrabPlayer() {
    // The display records the picture it shows only for a player that
    // hands pictures on; the handler itself has nothing to do.
    OnDisplayFrame = [](TFFBasePlayer*, AVPicture*, int, int, int, float, int64_t) {};
    SetTriggerEventInMainThread(false);
    SetDisableAudio(true);
    SetDisableSubtitle(true);
    // Neither a sound device nor a display is needed (SDL serves the
    // queues' locks only).
    SetAudioDriver("dummy");
    SetVideoDriver("dummy");
  }

  bool HasVideo() const {
    TVideoState* is = EngineOf(*this).CurrentVideoState();
    return is && is->Streams.VideoStream.load(kRelaxed);
  }
  int64_t MediaDuration() const {
    TVideoState* is = EngineOf(*this).CurrentVideoState();
    return is ? is->Read.MediaDuration.load(kRelaxed) : -1;
  }

  // The display holds a picture of the last seek: no seek is pending or
  // waits for its picture, and the picture on screen is of the video
  // queue's serial and is the one the display step recorded. True as well
  // once the playback is gone (the caller then fails).
  bool SeekPictureShown() {
    TVideoState* is = EngineOf(*this).CurrentVideoState();
    if (!is) return true;
    if (is->Seek.Request.load(kRelaxed) ||
        is->Seek.WhilePaused.load(kRelaxed) != TPausedSeek::kNone)
      return false;
    TBackEndHost& host = EngineOf(*this);
    TLockGuard guard(host.picture_lock_);
    TFrameQueue& queue = is->PictureQueue;
    if (!queue.Shown.load(kRelaxed)) return false;
    TFrameSlot* shown = FrameQueuePeekLast(queue);
    return host.displayed_picture_ == shown &&
           shown->Serial.load(kRelaxed) == is->VideoQueue.Serial.load(kRelaxed);
  }
};

TFrameGrabber::TFrameGrabber() = default;

TFrameGrabber::~TFrameGrabber() { Close(); }

bool TFrameGrabber::Fail(const std::string& text) {
  error_ = text;
  return false;
}

bool TFrameGrabber::Open(const std::string& fileName, const std::string& libraryFolder) {
  Close();
  error_.clear();
  player_ = std::make_unique<TGrabPlayer>();
  if (!player_->AVLibLoaded() && !player_->LoadAVLib(libraryFolder))
    return Fail(player_->LastErrorMessage());
  if (!player_->OpenMedia(fileName, 0, true, true)) {
    const std::string text = player_->LastErrorMessage();
    Close();
    return Fail(text.empty() ? "Could not open \"" + fileName + "\"." : text);
  }
  if (!player_->HasVideo()) {
    Close();
    return Fail("\"" + fileName + "\" has no picture to grab.");
  }
  return true;
}

bool TFrameGrabber::Grab(int64_t time, TBitmap& bitmap, int64_t* pts) {
  error_.clear();
  if (!player_ || !player_->HasVideo()) return Fail("No file is open.");
  player_->Seek(time, sfExact | sfBackward, true);
  const uint32_t timeoutMs = static_cast<uint32_t>(std::max(player_->Timeout(), 1000));
  if (!WaitWhileServing([this] { return player_->SeekPictureShown(); }, timeoutMs, kGrabPollMs,
                        false))
    return Fail("No picture came within " + std::to_string(timeoutMs) + " ms.");
  if (!player_->HasVideo()) {
    const std::string text = player_->LastErrorMessage();
    return Fail(text.empty() ? "The playback ended." : text);
  }
  int64_t shownPts = -1;
  TBitmap* source = player_->GetCurrentFrame(shownPts);
  if (!source) return Fail("No picture is shown.");
  TLockGuard sourceCanvas(source->Canvas());
  if (source->Width() <= 0 || source->Height() <= 0 || !source->Bits())
    return Fail("The picture could not be converted.");
  {
    TLockGuard canvas(bitmap.Canvas());
    bitmap.SetPixelFormat(source->PixelFormat());
    bitmap.SetSize(source->Width(), source->Height());
    std::copy_n(source->Bits(), source->SizeInBytes(), bitmap.Bits());
  }
  if (pts) *pts = shownPts;
  return true;
}

void TFrameGrabber::Close() {
  if (!player_) return;
  player_->Stop(true);
  player_.reset();
}

int64_t TFrameGrabber::Duration() const { return player_ ? player_->MediaDuration() : -1; }

bool GrabFrame(const std::string& fileName, int64_t time, TBitmap& bitmap, std::string* error,
               const std::string& libraryFolder) {
  TFrameGrabber grabber;
  const bool done = grabber.Open(fileName, libraryFolder) && grabber.Grab(time, bitmap);
  if (!done && error) *error = grabber.LastErrorMessage();
  return done;
}
