// The audio decoder thread: decode, filter, queue for the audio output.

#include "engine/decode/audio_decoder_thread.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include "binding/av_filter_slots.h"
#include "binding/av_util_slots.h"
#include "engine/filters/audio_filters.h"
#include "engine/decode/decoder.h"
#include "engine/decode/decode_frame.h"
#include "engine/decode/decoder_host.h"
#include "engine/decode/exact_seek_gate.h"
#include "engine/filters/filter_host.h"
#include "engine/audio/frame_channel_layout.h"
#include "engine/decode/frame_queue.h"
#include "engine/open/video_state.h"
#include "logging/logger.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr int kLayoutTextSize = 1024;

struct FrameDeleter {
  void operator()(AVFrame* frame) const { slot::av_frame_free(&frame); }
};

// Whether two sample formats differ for filtering: mono frames only differ
// in their packed form (planar and packed mono are the same samples).
bool SampleFormatsDiffer(AVSampleFormat format1, int channels1, AVSampleFormat format2,
                         int channels2) {
  if (channels1 == 1 && channels2 == 1)
    return slot::av_get_packed_sample_fmt(format1) != slot::av_get_packed_sample_fmt(format2);
  return channels1 != channels2 || format1 != format2;
}

const char* SampleFormatName(AVSampleFormat format) {
  const char* name = slot::av_get_sample_fmt_name(format);
  return name ? name : "none";
}

void LogFormatChange(const TFFBaseComponent* sender, const TAudioParams& from, int fromSerial,
                     const AVFrame* frame, int64_t layout, int serial) {
  char fromLayout[kLayoutTextSize];
  char toLayout[kLayoutTextSize];
  slot::av_get_channel_layout_string(fromLayout, sizeof(fromLayout), from.Channels,
                                     static_cast<uint64_t>(from.ChannelLayout));
  slot::av_get_channel_layout_string(toLayout, sizeof(toLayout), FrameChannelCount(frame),
                                     static_cast<uint64_t>(layout));
  GetLogger()->LogFmt(
      sender, llDebug,
      "Audio frame changed from rate:%d ch:%d fmt:%s layout:%s serial:%d to rate:%d ch:%d "
      "fmt:%s layout:%s serial:%d",
      from.Freq, from.Channels, SampleFormatName(from.Fmt), fromLayout, fromSerial,
      frame->sample_rate, FrameChannelCount(frame),
      SampleFormatName(static_cast<AVSampleFormat>(frame->format)), toLayout, serial);
}

// Filters one decoded frame and queues what the graph gives. `lastSerial` is
// the serial the graph was built for. >= 0, AVERROR(EAGAIN) or AVERROR_EOF
// to go on; any other negative result ends the thread.
int FilterAndQueue(TDecoderHost& host, TFilterHost& filters, TVideoState* is, AVFrame* frame,
                   int& lastSerial) {
  TDecoder& decoder = is->AudioDecoding.Decoder;
  const int serial = decoder.PacketSerial.load(kRelaxed);
  const int channels = FrameChannelCount(frame);
  const int64_t layout = FrameChannelMask(frame);
  const auto format = static_cast<AVSampleFormat>(frame->format);
  TAudioParams& source = is->AudioDecoding.FilterSrc;

  const bool reconfigure =
      SampleFormatsDiffer(source.Fmt, source.Channels, format, channels) ||
      source.ChannelLayout != layout || source.Freq != frame->sample_rate ||
      (serial != lastSerial && host.ReconfigureFiltersOnSeek());
  if (reconfigure) {
    LogFormatChange(host.LogSender(), source, lastSerial, frame, layout, serial);
    source.Fmt = format;
    source.Channels = channels;
    source.ChannelLayout = layout;
    source.Freq = frame->sample_rate;
    lastSerial = serial;
    const int ret = ConfigureAudioFilters(filters, is, host.AudioFilters(), true);
    if (ret < 0) return ret;
  }

  int ret = slot::av_buffersrc_add_frame(is->AudioDecoding.InFilter, frame);
  if (ret < 0) return ret;
  while ((ret = slot::av_buffersink_get_frame_flags(is->AudioDecoding.OutFilter, frame, 0)) >= 0) {
    const AVRational timeBase = is->AudioDecoding.OutFilter->inputs[0]->time_base;
    if (!QueueAudioFrame(is, frame, timeBase)) return AVERROR_EXIT;
    // A seek happened meanwhile: what is left in the graph is stale.
    if (is->AudioQueue.Serial.load(kRelaxed) != decoder.PacketSerial.load(kRelaxed)) break;
  }
  if (ret == AVERROR_EOF) decoder.Finished.store(serial, kRelaxed);
  return ret;
}

// Drops the first `count` samples of `frame` in place (its buffers stay;
// the data pointers move on) and moves its pts (1/sample rate) with them.
void DropLeadingSamples(AVFrame* frame, int count) {
  const auto format = static_cast<AVSampleFormat>(frame->format);
  const int bytes = slot::av_get_bytes_per_sample(format);
  const int channels = frame->ch_layout.nb_channels;
  const bool planar = slot::av_get_packed_sample_fmt(format) != format;
  const int planes = planar ? channels : 1;
  const int step = count * bytes * (planar ? 1 : channels);
  for (int plane = 0; plane < planes; ++plane) {
    frame->extended_data[plane] += step;
    // extended_data is data itself for up to AV_NUM_DATA_POINTERS planes.
    if (plane < AV_NUM_DATA_POINTERS && frame->extended_data != frame->data)
      frame->data[plane] = frame->extended_data[plane];
  }
  frame->nb_samples -= count;
  if (frame->pts != AV_NOPTS_VALUE) frame->pts += count;
}

// The audio decoder thread's side of an exact seek: frames of the seek's
// serial that end before the target are dropped, the one that spans it is
// cut at the target sample.
class TExactSoundGate {
 public:
  // False when the frame is to be dropped.
  bool Pass(TVideoState* is, AVFrame* frame, int serial) {
    if (serial != serial_) {
      serial_ = serial;
      skipping_ = serial == is->Seek.AudioExactSerial.load(kRelaxed);
    }
    if (!skipping_) return true;
    if (frame->pts == AV_NOPTS_VALUE) {
      skipping_ = false;
      return true;
    }
    const int64_t skip = ExactAudioSkip(frame->pts, frame->nb_samples, frame->sample_rate,
                                        is->Seek.ExactTarget.load(kRelaxed));
    if (skip >= frame->nb_samples) return false;
    skipping_ = false;
    if (skip > 0) DropLeadingSamples(frame, static_cast<int>(skip));
    return true;
  }

 private:
  int serial_ = -1;
  bool skipping_ = false;
};

}  // namespace

bool QueueAudioFrame(TVideoState* is, AVFrame* frame, AVRational timeBase) {
  TFrameSlot* slot = FrameQueuePeekWritable(is->SampleQueue);
  if (!slot) return false;
  slot->Pts = frame->pts == AV_NOPTS_VALUE ? NAN : frame->pts * av_q2d(timeBase);
  slot->Pos = frame->pkt_pos;
  slot->Serial = is->AudioDecoding.Decoder.PacketSerial.load(kRelaxed);
  slot->Duration = av_q2d(AVRational{frame->nb_samples, frame->sample_rate});
  slot::av_frame_move_ref(slot->Frame, frame);
  FrameQueuePush(is->SampleQueue);
  return true;
}

int AudioThread(TDecoderHost& host, TFilterHost& filters, TVideoState* is) {
  std::unique_ptr<AVFrame, FrameDeleter> frame(slot::av_frame_alloc());
  if (!frame) return AVERROR(ENOMEM);
  int lastSerial = -1;
  int ret = 0;
  TExactSoundGate soundGate;
  while (ret >= 0 || ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) {
    const int got = DecodeFrame(host, is, is->AudioDecoding.Decoder, frame.get(), nullptr);
    if (got < 0) break;
    if (got == 0) continue;
    if (!soundGate.Pass(is, frame.get(), is->AudioDecoding.Decoder.PacketSerial.load(kRelaxed))) {
      slot::av_frame_unref(frame.get());
      continue;
    }
    if (host.DisableAudioFilter()) {
      const AVRational timeBase{1, frame->sample_rate};
      if (!QueueAudioFrame(is, frame.get(), timeBase)) break;
      continue;
    }
    ret = FilterAndQueue(host, filters, is, frame.get(), lastSerial);
  }
  is->AudioDecoding.InFilter = nullptr;
  is->AudioDecoding.OutFilter = nullptr;
  slot::avfilter_graph_free(&is->AudioDecoding.Graph);
  return ret;
}
