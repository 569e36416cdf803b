// TBitmapOutput's display refresh (play thread, play lock held): the
// shared picture timing, then the due picture handed to the application as
// a raw picture and as an RGB bitmap, with its subtitle blended in, and the
// visualisation of the sound.

#include <cmath>
#include <mutex>

#include "bitmapout/bitmap_output.h"
#include "bitmapout/picture_buffer.h"
#include "bitmapout/subtitle_image.h"
#include "engine/decode/frame_queue.h"
#include "engine/open/video_state.h"
#include "engine/player/handler_error.h"
#include "engine/sync/sync.h"
#include "logging/logger.h"
#include "platform/lock.h"

namespace {

int64_t StreamPts(const TVideoState* is, double pts) {
  return std::llround(pts * 1000000.0) - is->Read.MediaStartTime.load(std::memory_order_relaxed);
}

}  // namespace

void TBitmapOutput::RefreshVideo(TVideoState* is, double& remainingTime) {
  FollowRealtimeInput(*is);

  if (is->Streams.VideoStream.load(kRelaxed)) {
    const bool advanced = host_.AdvancePictures(is, remainingTime);
    if (is->Control.ForceRefresh.load(kRelaxed) && is->PictureQueue.Shown.load(kRelaxed))
      DisplayVideo(is);
    if (advanced) host_.NotePictureShown(is);
  } else if (is->Streams.AudioStream.load(kRelaxed)) {
    DisplayVideo(is);
  }

  host_.UpdatePosition();
  is->Control.ForceRefresh.store(false, kRelaxed);
}

void TBitmapOutput::ExpireSubtitles(TVideoState* is) {
  // A picture being converted on the decoder thread may be blending the
  // first waiting subtitle.
  TLockGuard guard(subtitle_lock_);
  TBackEndHost::ExpireSubtitles(is);
}

void TBitmapOutput::BlendDueSubtitle_Locked(TVideoState* is, TPictureBuffer& buffer, double pts) {
  buffer.TextShown = is->TextSubtitles.ShownAt(pts);
  // The blend walks the three planes of a 4:2:0 picture.
  if (buffer.PixelFormat != AV_PIX_FMT_YUV420P && buffer.PixelFormat != AV_PIX_FMT_YUVJ420P)
    return;
  // Text subtitles: rendered with libass at the picture's time and size,
  // over the picture as it was before an earlier blend of this buffer.
  is->TextSubtitles.BlendYUV420(pts, buffer.Picture.data, buffer.Picture.linesize, buffer.Width,
                                buffer.Height, &buffer.TextUndo);
  if (!is->Streams.SubtitleStream.load(kRelaxed)) return;
  TLockGuard guard(subtitle_lock_);
  TFrameQueue& queue = is->SubtitleFrameQueue;
  if (FrameQueueRemaining(queue) <= 0) return;
  const TFrameSlot* sp = FrameQueuePeek(queue);
  if (sp->Pts + sp->Subtitle.start_display_time / 1000.0 > pts) return;
  // On the decoder thread the subtitle may have ended before this picture,
  // though the display has not expired it yet.
  if (sp->Pts + sp->Subtitle.end_display_time / 1000.0 < pts) return;
  for (const TBackEndRef& image : sp->SubtitleImages)
    BlendSubtitleRect(buffer.Picture.data, buffer.Picture.linesize,
                      image.As<TSubtitleImage>()->Rect, buffer.Width, buffer.Height);
}

void TBitmapOutput::DisplayVideo(TVideoState* is) {
  if (is->Streams.AudioStream.load(kRelaxed) && player_.OnDisplayAudio.Assigned() &&
      is->Display.ShowMode.load(kRelaxed) != smNone)
    DisplayAudio(is);
  TFrameSlot* shown = nullptr;
  if (is->Streams.VideoStream.load(kRelaxed) &&
      (player_.OnDisplayFrame.Assigned() || player_.OnDisplayVideo.Assigned()))
    shown = DisplayImage(is);
  TLockGuard guard(host_.picture_lock_);
  host_.displayed_picture_ = shown;
}

TFrameSlot* TBitmapOutput::DisplayImage(TVideoState* is) {
  TFrameSlot* vp = FrameQueuePeekLast(is->PictureQueue);
  TPictureBuffer* buffer = vp->BackEndPicture.As<TPictureBuffer>();
  if (!buffer) {
    HandOverClear();
    return vp;
  }
  const float aspect = PictureAspectRatio(vp->Width, vp->Height, vp->SampleAspectRatio);
  const int64_t pts = StreamPts(is, vp->Pts);
  bool show = false;
  {
    TLockGuard bufferLock(buffer->Lock);
    // Converted on decode, unless the text due at its time changed since
    // (a subtitle that came late, or one that starts or ends while paused).
    const bool converted = ConvertOnDecode() && buffer->Converted &&
                           buffer->TextShown == is->TextSubtitles.ShownAt(vp->Pts);
    if (!converted) BlendDueSubtitle_Locked(is, *buffer, vp->Pts);
    if (player_.OnDisplayFrame.Assigned())
      player_.OnDisplayFrame(&player_, &buffer->Picture, buffer->PixelFormat, vp->Width, vp->Height,
                             aspect, pts);
    if (!player_.OnDisplayVideo.Assigned()) return vp;
    buffer->Converter.SetBitsPixel(host_.converter_.BitsPixel());
    if (converted) {
      show = true;
    } else if (buffer->Converter.ToRGB(buffer->Picture.data, buffer->Picture.linesize,
                                       buffer->PixelFormat, buffer->Width, buffer->Height, true)) {
      video_conversions_.fetch_add(1, kRelaxed);
      show = true;
    } else {
      GetLogger()->Log(&player_, llError, buffer->Converter.LastError());
    }
    // Copied under the buffer's lock: the decoder may refill the slot once
    // the display has moved on.
    if (show) HandOverVideo(is, buffer->Converter.Bitmap(), aspect, pts);
  }
  if (!show) HandOverClear();
  return vp;
}
