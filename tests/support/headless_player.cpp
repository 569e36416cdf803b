#include "tests/support/headless_player.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "binding/sdl2_slots.h"
#include "binding/sdl_runtime.h"
#include "engine/decode/frame_queue.h"
#include "engine/threads/sdl_event_thread.h"
#include "engine/sync/sync.h"
#include "engine/open/video_state.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// An empty variable counts as unset, so both cases give "dummy".
std::string DriverFromEnvironment(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value ? value : "dummy";
}

// Checksum and mean of the visible luma plane (the first plane of planar
// formats, the packed bytes otherwise).
void MeasurePicture(const AVFrame* frame, int width, int height, uint32_t& checksum,
                    int& lumaMean) {
  // Set before the check, so a missing picture yields this starting value with a mean of -1.
  checksum = 2166136261u;
  uint64_t sum = 0;
  if (!frame || !frame->data[0] || width <= 0 || height <= 0) {
    lumaMean = -1;
    return;
  }
  for (int y = 0; y < height; ++y) {
    // Rows are linesize[0] bytes apart but only width bytes are read, which keeps row padding out
    // of the checksum.
    const uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
    for (int x = 0; x < width; ++x) {
      checksum = (checksum ^ row[x]) * 16777619u;
      sum += row[x];
    }
  }
  // The mean is truncated: a 2 x 2 picture of 10, 20, 30 and 41 gives 101 / 4 = 25.
  lumaMean = static_cast<int>(sum / (static_cast<uint64_t>(width) * height));
}

}  // namespace

THeadlessPlayer::THeadlessPlayer() {
  SetAudioDriver(DriverFromEnvironment("SDL_AUDIODRIVER"));
  SetVideoDriver(DriverFromEnvironment("SDL_VIDEODRIVER"));
}

THeadlessPlayer::~THeadlessPlayer() {
  // Must come first, while this class's overrides and members still exist; in the base destructor
  // virtual calls would no longer reach them.
  StopForDestruction();
  // The event pump must not outlive SDL; the next playback starts a new one.
  ShutdownSDLEventThread();
  if (SDLLoaderExists()) SDLLoader().ReleasePlayer(this);
}

std::vector<THeadlessPlayer::TShownPicture> THeadlessPlayer::ShownPictures() const {
  std::lock_guard<std::mutex> guard(record_lock_);
  return shown_;
}

void THeadlessPlayer::ClearShownPictures() {
  std::lock_guard<std::mutex> guard(record_lock_);
  shown_.clear();
}

int THeadlessPlayer::QueuePicture(TVideoState* is, AVFrame* frame, double pts, double duration,
                                  int64_t pos, int serial) {
  // queued_ grows only in the callback below and is never reset, so a later playback on the same
  // player does not wait again.
  if (queued_.load(kRelaxed) == 0 && first_picture_delay_ms_.load(kRelaxed) > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(first_picture_delay_ms_.load(kRelaxed)));
  return QueuePictureSteps(is, frame, pts, duration, pos, serial, [&](TFrameSlot& slot) {
    slot.Format = frame->format;
    slot.Uploaded = 0;
    SetLastPictureSize(slot.Width, slot.Height);
    // The hook gets the frame's own plane pointers, not copies.
    uint8_t* planes[3] = {frame->data[0], frame->data[1], frame->data[2]};
    const int lines[3] = {frame->linesize[0], frame->linesize[1], frame->linesize[2]};
    FireFrameHook(planes, lines, static_cast<AVPixelFormat>(frame->format), slot.Width,
                  slot.Height, pts);
    queued_.fetch_add(1, kRelaxed);
  });
}

void THeadlessPlayer::DecodeSubtitles(TVideoState* is) { DecodeSubtitleLoop(is, nullptr); }

void THeadlessPlayer::RefreshVideo(TVideoState* is, double& remainingTime) {
  FollowRealtimeInput(*is);

  if (is->Streams.VideoStream.load(kRelaxed)) {
    const bool advanced = AdvancePictures(is, remainingTime);
    if (is->Control.ForceRefresh.load(kRelaxed) && is->PictureQueue.Shown.load(kRelaxed))
      Display(is, advanced);
  }

  UpdatePosition();
  is->Control.ForceRefresh.store(false, kRelaxed);
}

void THeadlessPlayer::Display(TVideoState* is, bool newPicture) {
  TFrameSlot* vp = FrameQueuePeekLast(is->PictureQueue);
  {
    std::lock_guard<TCriticalSection> guard(picture_lock_);
    displayed_picture_ = vp;
  }
  if (!newPicture) {
    redisplays_.fetch_add(1, kRelaxed);
    return;
  }
  NotePictureShown(is);
  if (is->TextSubtitles.Active())
    is->TextSubtitles.RenderOverlay(vp->Pts, vp->Width, vp->Height, vp->Width, vp->Height,
                                    text_overlay_);
  TShownPicture picture;
  picture.Pts = std::isnan(vp->Pts)
                    ? AV_NOPTS_VALUE
                    : std::llround(vp->Pts * 1000000.0) - is->Read.MediaStartTime.load(kRelaxed);
  picture.Width = vp->Width;
  picture.Height = vp->Height;
  picture.Serial = vp->Serial;
  if (checksums_.load(kRelaxed))
    MeasurePicture(vp->Frame, vp->Width, vp->Height, picture.Checksum, picture.LumaMean);
  std::lock_guard<std::mutex> guard(record_lock_);
  shown_.push_back(picture);
}

void THeadlessPlayer::FileOpenScreenSize(TVideoState*, int& width, int& height) {
  width = DefaultWidth();
  height = DefaultHeight();
}

void THeadlessPlayer::FinishFileOpen(TVideoState* is, int screenWidth, int screenHeight, bool) {
  if (!is) return;
  SetScreenWidth(screenWidth);
  SetScreenHeight(screenHeight);
  is->Display.Width.store(screenWidth, kRelaxed);
  is->Display.Height.store(screenHeight, kRelaxed);
}

void THeadlessPlayer::SetShowMode(int32_t mode) {
  StoreShowMode(mode);
  TVideoState* is = CurrentVideoState();
  if (!is) return;
  if (mode == smDefault) mode = is->Streams.VideoStream.load(kRelaxed) ? smVideo : smWaves;
  if (mode != is->Display.ShowMode.load(kRelaxed))
    is->Display.ShowMode.store(static_cast<TShowMode>(mode), kRelaxed);
}

TBitmap* THeadlessPlayer::GetCurrentFrame(int64_t& pts) {
  pts = -1;
  bitmap_.SetSize(0, 0);
  TVideoState* is = CurrentVideoState();
  if (!is) return &bitmap_;
  std::lock_guard<TCriticalSection> guard(picture_lock_);
  if (displayed_picture_ && !std::isnan(displayed_picture_->Pts))
    pts =
        std::llround(displayed_picture_->Pts * 1000000.0) - is->Read.MediaStartTime.load(kRelaxed);
  return &bitmap_;
}
