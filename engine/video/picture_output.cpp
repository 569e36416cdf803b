#include "engine/video/picture_output.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"
#include "engine/decode/frame_queue.h"
#include "engine/open/video_state.h"
#include "engine/player/back_end_host.h"
#include "platform/locks.h"

void TPictureOutput::FillPictureSlot(TFrameSlot& slot, const AVFrame* frame, double pts,
                                    double duration, int64_t pos, int serial) {
  slot.SampleAspectRatio = frame->sample_aspect_ratio;
  // Odd sizes lose their last column or row: 1921 x 1081 is stored as 1920 x 1080.
  slot.Width = frame->width & ~1;
  slot.Height = frame->height & ~1;
  slot.Pts = pts;
  slot.Duration = duration;
  slot.Pos = pos;
  slot.Serial = serial;
}

void TPictureOutput::CommitPictureSlot(TVideoState* is, TFrameSlot& slot, AVFrame* frame) {
  {
    TLockGuard guard(host_.picture_lock_);
    slot::av_frame_move_ref(slot.Frame, frame);
  }
  FrameQueuePush(is->PictureQueue);
  is->Seek.PicturesShown.fetch_add(1, std::memory_order_relaxed);
}

int TPictureOutput::QueuePictureSteps(TVideoState* is, AVFrame* frame, double pts, double duration,
                                     int64_t pos, int serial,
                                     const std::function<void(TFrameSlot& slot)>& beforeQueue) {
  TFrameSlot* slot = FrameQueuePeekWritable(is->PictureQueue);
  if (!slot) return -1;
  FillPictureSlot(*slot, frame, pts, duration, pos, serial);
  // The hook sees the slot's fields already set, but the slot's frame does not hold the new
  // picture yet.
  if (beforeQueue) beforeQueue(*slot);
  CommitPictureSlot(is, *slot, frame);
  return 0;
}

void TPictureOutput::DecodeSubtitleLoop(TVideoState* is,
                                       const std::function<bool(TFrameSlot& slot)>& prepare) {
  if (!subtitle_decode_step_) return;
  for (;;) {
    TFrameSlot* slot = FrameQueuePeekWritable(is->SubtitleFrameQueue);
    if (!slot) return;
    const int got = subtitle_decode_step_(is, &slot->Subtitle);
    if (got < 0) return;
    if (got == 0) continue;
    if (slot->Subtitle.format == 0) {
      slot->Pts = slot->Subtitle.pts != AV_NOPTS_VALUE
                      ? static_cast<double>(slot->Subtitle.pts) / 1000000.0
                      : 0.0;
      slot->Serial = is->SubtitleDecoding.Decoder.PacketSerial.load(std::memory_order_relaxed);
      AVCodecContext* context = is->SubtitleDecoding.Decoder.CodecContext;
      slot->Width = context ? context->width : 0;
      slot->Height = context ? context->height : 0;
      slot->Uploaded = 0;
      if (prepare && !prepare(*slot)) return;
      FrameQueuePush(is->SubtitleFrameQueue);
    } else {
      is->TextSubtitles.AddEvents(slot->Subtitle, is->SubtitleDecoding.Decoder.PacketSerial.load(
                                                      std::memory_order_relaxed));
      slot::avsubtitle_free(&slot->Subtitle);
    }
  }
}

void TPictureOutput::FileOpenFacts(TVideoState* is, int64_t& duration, int& frameWidth,
                                  int& frameHeight) {
  AVFormatContext* ic = is->Read.FormatContext.load(std::memory_order_relaxed);
  const bool imageSequence =
      ic && ic->iformat && ic->iformat->name && std::strcmp(ic->iformat->name, "image2") == 0;
  duration = imageSequence ? 0 : is->Read.MediaDuration.load(std::memory_order_relaxed);
  frameWidth = -1;
  frameHeight = -1;
  AVStream* video = is->Streams.VideoStream.load(std::memory_order_relaxed);
  if (video && video->codecpar->width > 0) {
    frameWidth = video->codecpar->width;
    frameHeight = video->codecpar->height;
  }
}

TBitmap* TPictureOutput::CurrentFrame(
    int64_t& pts, const std::function<bool(TFrameSlot& slot, TBitmap& bitmap)>& fill) {
  pts = -1;
  TVideoState* is = host_.CurrentVideoState();
  AVStream* video = is ? is->Streams.VideoStream.load(std::memory_order_relaxed) : nullptr;
  TBitmap& bitmap = host_.converter_.Bitmap();
  {
    TLockGuard canvas(bitmap.Canvas());
    if (video) {
      bitmap.SetSize(video->codecpar->width, video->codecpar->height);
      bitmap.Canvas().FillRect(TRect{0, 0, bitmap.Width(), bitmap.Height()}, RGBColor(0, 0, 0));
    } else {
      bitmap.SetSize(0, 0);
    }
  }
  if (!video) return &bitmap;

  TLockGuard guard(host_.picture_lock_);
  TFrameSlot* vp = host_.displayed_picture_;
  if (!vp) return &bitmap;
  if (!std::isnan(vp->Pts))
    pts =
        std::llround(vp->Pts * 1000000.0) - is->Read.MediaStartTime.load(std::memory_order_relaxed);
  if (!fill(*vp, bitmap)) {
    TLockGuard canvas(bitmap.Canvas());
    bitmap.SetSize(0, 0);
  }
  return &bitmap;
}
