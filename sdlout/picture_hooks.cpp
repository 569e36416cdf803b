// TSDLOutput on the decoder threads: queueing a decoded picture with its
// hooks (OnVideoHook through the second format converter, OnFrameHook), and
// the subtitle decoding loop.

#include <cmath>

#include "binding/av_util_slots.h"
#include "engine/decode/frame_queue.h"
#include "engine/open/video_state.h"
#include "engine/video/video_hook.h"
#include "logging/logger.h"
#include "platform/lock.h"
#include "sdlout/sdl_output.h"

int TSDLOutput::QueuePicture(TVideoState* is, AVFrame* frame, double pts, double duration,
                             int64_t pos, int serial) {
  TFrameSlot* slot = FrameQueuePeekWritable(is->PictureQueue);
  if (!slot) return -1;
  const int width = frame->width & ~1;
  const int height = frame->height & ~1;
  host_.SetLastPictureSize(width, height);
  ApplyVideoHook(frame, frame, frame->linesize, frame->format, frame->format, width, height, pts);
  // A frame hook draws into the planes in place: not into a picture the
  // decoder still reads as a reference.
  if (player_.FrameHook() && player_.OnFrameHook.Assigned()) slot::av_frame_make_writable(frame);
  uint8_t* planes[3] = {frame->data[0], frame->data[1], frame->data[2]};
  const int lines[3] = {frame->linesize[0], frame->linesize[1], frame->linesize[2]};
  host_.FireFrameHook(planes, lines, static_cast<AVPixelFormat>(frame->format), width, height, pts);
  host_.SetDefaultWindowSize(width, height, frame->sample_aspect_ratio);
  {
    // The slot may still be the displayed picture, which GetCurrentFrame
    // reads under the picture lock.
    TLockGuard guard(host_.picture_lock_);
    host_.FillPictureSlot(*slot, frame, pts, duration, pos, serial);
    slot->Format = frame->format;
    slot->Uploaded = 0;
  }
  host_.CommitPictureSlot(is, *slot, frame);
  return 0;
}

void TSDLOutput::DecodeSubtitles(TVideoState* is) { host_.DecodeSubtitleLoop(is, nullptr); }

bool TSDLOutput::ApplyVideoHook(const AVFrame* src, AVFrame* dst, const int dstLineSizes[],
                                int srcFormat, int dstFormat, int width, int height, double pts) {
  if (!player_.VideoHook() || !player_.OnVideoHook.Assigned()) return false;
  const uint8_t* srcPlanes[AV_NUM_DATA_POINTERS];
  for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) srcPlanes[i] = src->data[i];
  if (!host_.converter2_.ToRGB(srcPlanes, src->linesize, static_cast<AVPixelFormat>(srcFormat),
                               width, height, true)) {
    GetLogger()->Log(&player_, llError, host_.converter2_.LastError());
    return false;
  }

  if (!RaiseVideoHook(&player_, host_.DecodingVideoState(), player_.OnVideoHook.Get(),
                      host_.converter2_.Bitmap(), pts))
    return false;

  host_.converter2_.BitmapToPicture();
  // The decoder may still read this picture (a reference for the next
  // ones): drawing goes into a copy of its own.
  const int* lineSizes = dstLineSizes;
  const uint8_t* before = dst->data[0];
  if (slot::av_frame_make_writable(dst) < 0) {
    GetLogger()->Log(&player_, llError, "Cannot make the picture writable");
    return false;
  }
  if (dst->data[0] != before) lineSizes = dst->linesize;
  uint8_t* dstPlanes[AV_NUM_DATA_POINTERS];
  for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) dstPlanes[i] = dst->data[i];
  if (!host_.converter2_.FromRGB(dstPlanes, lineSizes, static_cast<AVPixelFormat>(dstFormat), width,
                                 height)) {
    GetLogger()->Log(&player_, llError, host_.converter2_.LastError());
    return false;
  }
  return true;
}
