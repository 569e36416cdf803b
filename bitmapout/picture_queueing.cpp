// TBitmapOutput on the decoder threads: a decoded picture into its slot's
// picture buffer (allocated by the play thread when the size changes), the
// hooks on it, the RGB conversion on decode, and the scaling of bitmap
// subtitles.

#include <cmath>
#include <memory>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "binding/av_util_slots.h"
#include "binding/sdl2_slots.h"
#include "binding/sdl_mutex_guard.h"
#include "binding/sw_scale_slots.h"
#include "bitmapout/bitmap_output.h"
#include "bitmapout/picture_buffer.h"
#include "bitmapout/playback_scalers.h"
#include "bitmapout/subtitle_image.h"
#include "engine/decode/frame_queue.h"
#include "engine/open/video_state.h"
#include "engine/threads/event_queue.h"
#include "engine/video/video_hook.h"
#include "logging/logger.h"
#include "platform/lock.h"

namespace {

// A null buffer never fits, so a slot whose allocation failed gets another attempt with the next
// picture.
bool BufferFits(const TPictureBuffer* buffer, int width, int height, AVPixelFormat format) {
  return buffer && buffer->Width == width && buffer->Height == height &&
         buffer->PixelFormat == format;
}

}  // namespace

int TBitmapOutput::QueuePicture(TVideoState* is, AVFrame* frame, double pts, double duration,
                                int64_t pos, int serial) {
  TFrameQueue& queue = is->PictureQueue;
  TFrameSlot* slot = FrameQueuePeekWritable(queue);
  if (!slot) return -1;
  const int width = frame->width & ~1;
  const int height = frame->height & ~1;
  const AVPixelFormat outputFormat = host_.OutputPixelFormat();

  bool allocated;
  {
    TSDLMutexGuard guard(queue.Mutex);
    allocated = slot->Allocated != 0;
  }
  if (!allocated || !BufferFits(slot->BackEndPicture.As<TPictureBuffer>(), width, height,
                                outputFormat)) {
    {
      // The slot may still be the displayed picture GetCurrentFrame reads.
      TLockGuard guard(host_.picture_lock_);
      slot->Width = width;
      slot->Height = height;
    }
    {
      TSDLMutexGuard guard(queue.Mutex);
      slot->Allocated = 0;
    }
    host_.Commands().PushEvent(MakeUserCommand(kAllocatePictureEvent, is));
    {
      TSDLMutexGuard guard(queue.Mutex);
      while (!slot->Allocated && !is->VideoQueue.AbortRequest.load(kRelaxed))
        slot::SDL_CondWait(queue.Cond, queue.Mutex);
    }
    if (is->VideoQueue.AbortRequest.load(kRelaxed)) return -1;
  }
  TPictureBuffer* buffer = slot->BackEndPicture.As<TPictureBuffer>();
  if (!buffer) return 0;

  {
    TLockGuard bufferLock(buffer->Lock);
    buffer->Converted = false;
    buffer->TextUndo.Forget();  // the planes are filled anew
    if (!player_.DisableVideoFilter()) {
      // The filter graph delivers the output format and size.
      slot::av_image_copy(buffer->Picture.data, buffer->Picture.linesize,
                          const_cast<const uint8_t**>(frame->data), frame->linesize,
                          buffer->PixelFormat, width, height);
      host_.FireFrameHook(buffer->Picture.data, buffer->Picture.linesize, buffer->PixelFormat,
                          width, height, pts);
      ApplyVideoHook(*buffer, frame, pts);
    } else {
      // A frame hook draws into the planes in place: not into a picture the
      // decoder still reads as a reference.
      if (player_.FrameHook() && player_.OnFrameHook.Assigned())
        slot::av_frame_make_writable(frame);
      host_.FireFrameHook(frame->data, frame->linesize, static_cast<AVPixelFormat>(frame->format),
                          width, height, pts);
      if (!ApplyVideoHook(*buffer, frame, pts)) {
        const int result = ScaleIntoBuffer(*buffer, frame);
        if (result < 0) return result;
      }
    }
    ConvertOnDecode_Locked(is, *buffer, pts);
  }

  {
    TLockGuard guard(host_.picture_lock_);
    host_.FillPictureSlot(*slot, frame, pts, duration, pos, serial);
  }
  host_.CommitPictureSlot(is, *slot, frame);
  return 0;
}

int TBitmapOutput::ScaleIntoBuffer(TPictureBuffer& buffer, const AVFrame* frame) {
  const int result = host_.options_.EvalSwsFlags();
  if (result < 0) {
    GetLogger()->Log(&player_, llError, "Cannot fetch sws flags");
    return result;
  }
  SwsContext*& scaler = scalers_->PictureScaler;
  scaler = slot::sws_getCachedContext(
      scaler, buffer.Width, buffer.Height, static_cast<AVPixelFormat>(frame->format), buffer.Width,
      buffer.Height, buffer.PixelFormat, host_.options_.SwsFlags, nullptr, nullptr, nullptr);
  if (!scaler) {
    GetLogger()->Log(&player_, llError, "Cannot initialize the conversion context.");
    return -1;
  }
  slot::sws_scale(scaler, frame->data, frame->linesize, 0, buffer.Height,
                  buffer.Picture.data, buffer.Picture.linesize);
  return 0;
}

bool TBitmapOutput::ApplyVideoHook(TPictureBuffer& buffer, const AVFrame* frame, double pts) {
  if (!player_.VideoHook() || !player_.OnVideoHook.Assigned()) return false;
  if (!host_.converter2_.ToRGB(frame->data, frame->linesize,
                               static_cast<AVPixelFormat>(frame->format), buffer.Width,
                               buffer.Height, true)) {
    GetLogger()->Log(&player_, llError, host_.converter2_.LastError());
    return false;
  }
  if (!RaiseVideoHook(&player_, host_.DecodingVideoState(), player_.OnVideoHook.Get(),
                      host_.converter2_.Bitmap(), pts))
    return false;
  host_.converter2_.BitmapToPicture();
  if (!host_.converter2_.FromRGB(buffer.Picture.data, buffer.Picture.linesize, buffer.PixelFormat,
                                 buffer.Width, buffer.Height)) {
    GetLogger()->Log(&player_, llError, host_.converter2_.LastError());
    return false;
  }
  return true;
}

void TBitmapOutput::ConvertOnDecode_Locked(TVideoState* is, TPictureBuffer& buffer, double pts) {
  if (!ConvertOnDecode() || !player_.OnDisplayVideo.Assigned()) return;
  BlendDueSubtitle_Locked(is, buffer, pts);
  buffer.Converter.SetBitsPixel(host_.converter_.BitsPixel());
  if (buffer.Converter.ToRGB(buffer.Picture.data, buffer.Picture.linesize, buffer.PixelFormat,
                             buffer.Width, buffer.Height, true)) {
    buffer.Converted = true;
    video_conversions_.fetch_add(1, kRelaxed);
  } else {
    GetLogger()->Log(&player_, llError, buffer.Converter.LastError());
  }
}

void TBitmapOutput::AllocatePicture(TVideoState* is) {
  TFrameQueue& queue = is->PictureQueue;
  TFrameSlot& slot = queue.Slots[queue.WriteIndex.load(kRelaxed)];
  std::unique_ptr<TPictureBuffer> buffer = CreatePictureBuffer(
      slot.Width, slot.Height, host_.OutputPixelFormat(), host_.converter_.BitsPixel());
  {
    // GetCurrentFrame may still read the old buffer of a slot that was on
    // screen a moment ago.
    TLockGuard guard(host_.picture_lock_);
    host_.SetLastPictureSize(slot.Width, slot.Height);
    if (buffer)
      slot.BackEndPicture.Reset(buffer.release(), ReleasePictureBuffer);
    else
      slot.BackEndPicture.Reset();
  }
  TSDLMutexGuard guard(queue.Mutex);
  slot.Allocated = 1;
  slot::SDL_CondSignal(queue.Cond);
}

// ---- Subtitles ----

void TBitmapOutput::DecodeSubtitles(TVideoState* is) {
  host_.DecodeSubtitleLoop(is, [this, is](TFrameSlot& slot) { return PrepareSubtitle(is, slot); });
}

bool TBitmapOutput::PrepareSubtitle(TVideoState* is, TFrameSlot& slot) {
  const AVSubtitle& subtitle = slot.Subtitle;
  AVStream* video = is->Streams.VideoStream.load(kRelaxed);
  const int videoWidth = video ? video->codecpar->width : 0;
  const int videoHeight = video ? video->codecpar->height : 0;
  AVCodecContext* context = is->SubtitleDecoding.Decoder.CodecContext;
  const int canvasWidth = context && context->width ? context->width : videoWidth;
  const int canvasHeight = context && context->height ? context->height : videoHeight;
  slot.SubtitleImages.clear();
  slot.SubtitleImages.reserve(subtitle.num_rects);
  for (unsigned i = 0; i < subtitle.num_rects; ++i) {
    const AVSubtitleRect& source = *subtitle.rects[i];
    if (source.w <= 0 || source.h <= 0) continue;
    const int width =
        videoWidth && canvasWidth ? source.w * videoWidth / canvasWidth : source.w;
    const int height =
        videoHeight && canvasHeight ? source.h * videoHeight / canvasHeight : source.h;
    auto image = std::make_unique<TSubtitleImage>();
    if (width <= 0 || height <= 0 ||
        slot::av_image_alloc(image->Rect.data, image->Rect.linesize, width, height,
                             AV_PIX_FMT_YUVA420P, 16) < 0) {
      GetLogger()->Log(&player_, llFatal, "Cannot allocate subtitle data");
      return false;
    }
    SwsContext*& scaler = scalers_->SubtitleScaler;
    scaler = slot::sws_getCachedContext(scaler, source.w, source.h, AV_PIX_FMT_PAL8, width, height,
                                        AV_PIX_FMT_YUVA420P, host_.options_.SwsFlags, nullptr,
                                        nullptr, nullptr);
    if (!scaler) {
      slot::av_log(nullptr, AV_LOG_FATAL, "Cannot initialize the sub conversion context\n");
      return false;
    }
    slot::sws_scale(scaler, source.data, source.linesize, 0, source.h,
                    image->Rect.data, image->Rect.linesize);
    image->Rect.w = width;
    image->Rect.h = height;
    image->Rect.x = source.x * width / source.w;
    image->Rect.y = source.y * height / source.h;
    slot.SubtitleImages.emplace_back(image.release(), ReleaseSubtitleImage);
  }
  return true;
}
