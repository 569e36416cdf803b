#include "engine/audio/audio_decode_frame.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/samplefmt.h>
}

#include "binding/av_util_slots.h"
#include "binding/sw_resample_slots.h"
#include "engine/audio/audio_math.h"
#include "engine/audio/audio_host.h"
#include "engine/audio/sound_touch_stage.h"
#include "engine/sync/sync.h"
#include "engine/open/video_state.h"
#include "engine/read/exact_seek.h"
#include "logging/logger.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// The frame's channel mask when it names exactly its channels, else the
// default layout for its channel count.
int64_t FrameLayout(const AVFrame* frame) {
  const int channels = frame->ch_layout.nb_channels;
  // A mask counts only if its set bits match the channel count: a 2-bit mask on a 6-channel frame
  // is passed over for the default layout.
  if (frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE && frame->ch_layout.u.mask != 0 &&
      std::popcount(frame->ch_layout.u.mask) == channels)
    return static_cast<int64_t>(frame->ch_layout.u.mask);
  return slot::av_get_default_channel_layout(channels);
}

const char* SampleFormatName(AVSampleFormat format) {
  const char* name = slot::av_get_sample_fmt_name(format);
  // The name is printed with %s, so a null must not get through.
  return name ? name : "none";
}

// Waits (1 ms steps) for a readable sample frame, at most half the device
// buffer's play time after the callback started. False: give up for now.
bool WaitForSamples(TVideoState* is, const TAudioHost& host) {
  const int64_t limit = 1000000LL * is->AudioOut.HwBufSize / is->AudioOut.Tgt.BytesPerSec / 2;
  while (FrameQueueRemaining(is->SampleQueue) == 0) {
    // At the end of input the queue's reader returns at once.
    if (is->AudioQueue.NoMoreData.load(kRelaxed)) return true;
    if (slot::av_gettime_relative() - host.AudioCallbackTime() > limit) return false;
    slot::av_usleep(1000);
  }
  return true;
}

// (Re)creates the resampler from the frame's format to the device's.
bool CreateResampler(TAudioHost& host, TVideoState* is, const AVFrame* frame, int64_t layout) {
  const auto format = static_cast<AVSampleFormat>(frame->format);
  const int channels = frame->ch_layout.nb_channels;
  slot::swr_free(&is->AudioOut.SwrCtx);
  is->AudioOut.SwrCtx = slot::swr_alloc_set_opts(nullptr, is->AudioOut.Tgt.ChannelLayout,
                                                 is->AudioOut.Tgt.Fmt, is->AudioOut.Tgt.Freq,
                                                 layout, format, frame->sample_rate, 0, nullptr);
  if (!is->AudioOut.SwrCtx || slot::swr_init(is->AudioOut.SwrCtx) < 0) {
    char text[256];
    std::snprintf(text, sizeof(text),
                  "Cannot create sample rate converter for conversion of %d Hz %s %d channels to "
                  "%d Hz %s %d channels!",
                  frame->sample_rate, SampleFormatName(format), channels, is->AudioOut.Tgt.Freq,
                  SampleFormatName(is->AudioOut.Tgt.Fmt), is->AudioOut.Tgt.Channels);
    host.LogError(text, false);
    slot::swr_free(&is->AudioOut.SwrCtx);
    return false;
  }
  is->AudioOut.Src.ChannelLayout = layout;
  is->AudioOut.Src.Channels = channels;
  is->AudioOut.Src.Freq = frame->sample_rate;
  is->AudioOut.Src.Fmt = format;
  return true;
}

// Converts the frame through the resampler into AudioOut.Buf1, making `wanted`
// samples out of its sample count. Bytes converted, or negative.
int Resample(TAudioHost& host, TVideoState* is, AVFrame* frame, int wanted) {
  const int outCount = ResampleOutputSamples(wanted, is->AudioOut.Tgt.Freq, frame->sample_rate);
  const int outSize =
      slot::av_samples_get_buffer_size(nullptr, is->AudioOut.Tgt.Channels, outCount, is->AudioOut.Tgt.Fmt, 0);
  if (outSize < 0) {
    GetLogger()->Log(host.LogSender(), llError, "av_samples_get_buffer_size() failed");
    return -1;
  }
  if (wanted != frame->nb_samples) {
    const TSwrCompensation compensation =
        SwrCompensation(wanted, frame->nb_samples, is->AudioOut.Tgt.Freq, frame->sample_rate);
    if (slot::swr_set_compensation(is->AudioOut.SwrCtx, compensation.Delta, compensation.Distance) < 0) {
      host.LogError("swr_set_compensation() failed", false);
      return -1;
    }
  }
  slot::av_fast_malloc(&is->AudioOut.Buf1, &is->AudioOut.Buf1Size, static_cast<size_t>(outSize));
  if (!is->AudioOut.Buf1) {
    host.LogError("av_fast_malloc() failed", false);
    return AVERROR(ENOMEM);
  }
  uint8_t* out = is->AudioOut.Buf1;
  const int converted =
      slot::swr_convert(is->AudioOut.SwrCtx, &out, outCount,
                        const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  if (converted < 0) {
    host.LogError("swr_convert() failed", false);
    return -1;
  }
  if (converted == outCount) {
    GetLogger()->Log(host.LogSender(), llWarning, "audio buffer is probably too small");
    if (slot::swr_init(is->AudioOut.SwrCtx) < 0) slot::swr_free(&is->AudioOut.SwrCtx);
  }
  is->AudioOut.Buf = is->AudioOut.Buf1;
  return converted * is->AudioOut.Tgt.Channels *
         slot::av_get_bytes_per_sample(is->AudioOut.Tgt.Fmt);
}

}  // namespace

int SynchronizeAudio(TVideoState* is, int sampleCount) {
  if (GetMasterSyncType(*is) == kSyncAudioMaster) return sampleCount;
  const double audioClock = GetClock(is->AudioClk);
  const double diff = audioClock - GetMasterClock(*is);
  const TAudioSyncStep step =
      AudioSyncStep(diff, sampleCount, is->AudioOut.Src.Freq, is->AudioOut.DiffAvgCoef,
                    is->AudioOut.DiffThreshold, is->AudioOut.DiffCum, is->AudioOut.DiffAvgCount);
  if (step.Averaged)
    slot::av_log(nullptr, AV_LOG_TRACE, "diff=%f adiff=%f sample_diff=%d apts=%0.3f %f\n", diff,
                 step.Average, step.Wanted - sampleCount, is->AudioOut.Clock.load(kRelaxed),
                 is->AudioOut.DiffThreshold);
  return step.Wanted;
}

int AudioDecodeFrame(TVideoState* is, double& pts, TAudioHost& host) {
  pts = NAN;
  const TPausedSeek pausedSeek = is->Seek.WhilePaused.load(kRelaxed);
  // A paused exact seek with pictures sounds nothing: its sound starts at
  // the target when the playback resumes.
  const bool quietSeek = pausedSeek == TPausedSeek::kRequested &&
                         is->Streams.VideoStream.load(kRelaxed) &&
                         (is->Seek.Flags.load(kRelaxed) & kExactSeekFlag) != 0;
  if ((is->Control.Paused.load(kRelaxed) && (pausedSeek != TPausedSeek::kRequested || quietSeek)) ||
      is->AudioQueue.AbortRequest.load(kRelaxed))
    return -1;
  // Without video the audio side completes a seek made while paused.
  if (pausedSeek == TPausedSeek::kRequested && !is->Streams.VideoStream.load(kRelaxed))
    is->Seek.WhilePaused.store(TPausedSeek::kFirstPictureDecoded, kRelaxed);

  TFrameSlot* slot = nullptr;
  for (;;) {
    if (!WaitForSamples(is, host)) {
      // The device plays silence in place of sound that was not decoded in
      // time.
      is->AudioOut.Starved.fetch_add(1, kRelaxed);
      return -1;
    }
    slot = FrameQueuePeekReadable(is->SampleQueue);
    if (!slot) return is->AudioQueue.AbortRequest.load(kRelaxed) ? -1 : AVERROR_EOF;
    FrameQueueNext(is->SampleQueue);
    if (slot->Serial == is->AudioQueue.Serial.load(kRelaxed)) break;
  }
  AVFrame* frame = slot->Frame;
  const auto format = static_cast<AVSampleFormat>(frame->format);
  const int channels = frame->ch_layout.nb_channels;
  const int dataSize = slot::av_samples_get_buffer_size(nullptr, channels, frame->nb_samples, format, 1);
  const int64_t layout = FrameLayout(frame);

  const bool externalMaster = GetMasterSyncType(*is) == kSyncExternalClock;
  const double speed = is->ExternalClk.Speed.load(kRelaxed);
  const bool speedApplies = externalMaster && speed != 1.0;
  int wanted;
  if (speedApplies)
    wanted = SoundTouchUsable(host, is) ? frame->nb_samples : SpeedSampleCount(frame->nb_samples, speed);
  else
    wanted = SynchronizeAudio(is, frame->nb_samples);

  if (format != is->AudioOut.Src.Fmt || layout != is->AudioOut.Src.ChannelLayout ||
      frame->sample_rate != is->AudioOut.Src.Freq || (wanted != frame->nb_samples && !is->AudioOut.SwrCtx)) {
    if (!CreateResampler(host, is, frame, layout)) return -1;
  }

  int size;
  if (is->AudioOut.SwrCtx) {
    size = Resample(host, is, frame, wanted);
    if (size < 0) return size;
  } else {
    is->AudioOut.Buf = frame->data[0];
    size = dataSize;
  }

  if ((speedApplies || is->AudioOut.Pitch.load(kRelaxed) != 1.0f) && SoundTouchUsable(host, is)) {
    size = SoundTouchStep(host, is, size, externalMaster, speed);
    if (size < 0) return size;
  }

  const double framePts = slot->Pts;
  is->AudioOut.Clock.store(
      std::isnan(framePts) ? NAN
                           : framePts + static_cast<double>(frame->nb_samples) / frame->sample_rate,
      kRelaxed);
  pts = framePts;
  is->AudioOut.ClockSerial.store(slot->Serial, kRelaxed);
  is->AudioOut.ClockValid.store(TAudioClockState::kDelivered, kRelaxed);
  return size;
}
