// The video decoder thread: decode, drop early, filter, queue for display.

#include "engine/decode/video_decoder_thread.h"

#include <cmath>
#include <mutex>
#include <string>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}

#include "binding/av_codec_slots.h"
#include "binding/av_filter_slots.h"
#include "binding/av_util_slots.h"
#include "engine/decode/decode_frame.h"
#include "engine/decode/decode_pace.h"
#include "engine/decode/decoder.h"
#include "engine/decode/decoder_host.h"
#include "engine/decode/exact_seek_gate.h"
#include "engine/filters/filter_graph.h"
#include "engine/filters/filter_host.h"
#include "engine/filters/video_filters.h"
#include "engine/open/frame_rate_guess.h"
#include "engine/open/sample_aspect_guess.h"
#include "engine/open/video_state.h"
#include "engine/sync/clock.h"
#include "engine/sync/sync.h"
#include "ffhelpers/error_text.h"
#include "logging/logger.h"
#include "platform/locks.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
// A filter delay above this is not a delay but a stall (pause, seek).
constexpr double kMaxFilterDelay = 1.0;

const char* PixelFormatName(int format) {
  const char* name = slot::av_get_pix_fmt_name(static_cast<AVPixelFormat>(format));
  return name ? name : "none";
}

double PtsSeconds(const AVFrame* frame, AVRational timeBase) {
  // NaN marks an unknown time, and it carries through later arithmetic, so users test the result
  // with isnan.
  return frame->pts == AV_NOPTS_VALUE ? NAN : frame->pts * av_q2d(timeBase);
}

// Seconds one picture lasts at `frameRate`; 0 when the rate is unknown.
double PictureDuration(AVRational frameRate) {
  // The rate is inverted: 25/1 becomes 1/25, which is 0.04 seconds. Testing both parts avoids a
  // division by zero.
  return frameRate.num && frameRate.den ? av_q2d(AVRational{frameRate.den, frameRate.num})
                                        : 0.0;
}

// What the current video graph was built for.
struct TGraphInput {
  int Width = 0;
  int Height = 0;
  // No pixel format has the value -2 (AV_PIX_FMT_NONE is -1). Together with Serial -1 it tells
  // Prepare that no graph was built yet.
  int Format = -2;
  int Serial = -1;
  std::string Filters;
  AVPixelFormat OutputFormat = AV_PIX_FMT_NONE;
};

// The video thread's filtering state and steps.
class TVideoFiltering {
 public:
  TVideoFiltering(TDecoderHost& host, TFilterHost& filters, TVideoState* is, AVRational frameRate)
      : host_(host), filters_(filters), is_(is), frame_rate_(frameRate) {
    last_.OutputFormat = host.OutputPixelFormat();
  }
  ~TVideoFiltering() {
    TLockGuard guard(is_->VideoDecoding.GraphLock);
    is_->VideoDecoding.InFilter = nullptr;
    is_->VideoDecoding.OutFilter = nullptr;
    is_->VideoDecoding.Graph = nullptr;
    slot::avfilter_graph_free(&graph_);
  }
  TVideoFiltering(const TVideoFiltering&) = delete;
  TVideoFiltering& operator=(const TVideoFiltering&) = delete;

  // Rebuilds the graph when `frame` or the settings no longer match it.
  // False (close request posted, error logged) when it cannot be built.
  bool Prepare(const AVFrame* frame, int serial) {
    std::string filters = host_.VideoFilters();
    const AVPixelFormat outputFormat = host_.OutputPixelFormat();
    const bool changed = host_.VideoFiltersChanged() || frame->width != last_.Width ||
                         frame->height != last_.Height || frame->format != last_.Format ||
                         (serial != last_.Serial && host_.ReconfigureFiltersOnSeek()) ||
                         filters != last_.Filters || outputFormat != last_.OutputFormat;
    if (!changed && graph_) return true;
    if (!(last_.Format == -2 && last_.Serial == -1))
      GetLogger()->LogFmt(host_.LogSender(), llInfo,
                          "Video frame changed from size:%dx%d format:%s serial:%d to "
                          "size:%dx%d format:%s serial:%d",
                          last_.Width, last_.Height, PixelFormatName(last_.Format), last_.Serial,
                          frame->width, frame->height, PixelFormatName(frame->format), serial);
    int ret = 0;
    {
      TLockGuard guard(is_->VideoDecoding.GraphLock);
      is_->VideoDecoding.InFilter = nullptr;
      is_->VideoDecoding.OutFilter = nullptr;
      is_->VideoDecoding.Graph = nullptr;
      slot::avfilter_graph_free(&graph_);
      graph_ = AllocFilterGraph(filters);
      ret = graph_ ? ConfigureVideoFilters(filters_, graph_, is_, frame, filters) : AVERROR(ENOMEM);
      if (ret < 0) {
        is_->VideoDecoding.InFilter = nullptr;
        is_->VideoDecoding.OutFilter = nullptr;
        slot::avfilter_graph_free(&graph_);
      } else {
        is_->VideoDecoding.Graph = graph_;
        frame_rate_ = is_->VideoDecoding.OutFilter->inputs[0]->frame_rate;
      }
    }
    if (ret < 0) {
      host_.RequestClose(is_);
      GetLogger()->Log(host_.LogSender(), llError,
                       ErrorText("configure_video_filters() failed", ret));
      return false;
    }
    last_ = TGraphInput{frame->width, frame->height, frame->format, serial, std::move(filters),
                        outputFormat};
    host_.ClearVideoFiltersChanged();
    return true;
  }

  // Pushes `frame` through the graph and queues what comes out. 0, or the
  // negative result that ends the thread.
  int Run(AVFrame* frame, int serial) {
    int ret;
    {
      TLockGuard guard(is_->VideoDecoding.GraphLock);
      ret = slot::av_buffersrc_add_frame(is_->VideoDecoding.InFilter, frame);
    }
    while (ret >= 0) {
      is_->VideoDecoding.LastFilterTime.store(ClockNow(), kRelaxed);
      AVRational timeBase{0, 1};
      {
        TLockGuard guard(is_->VideoDecoding.GraphLock);
        ret = slot::av_buffersink_get_frame_flags(is_->VideoDecoding.OutFilter, frame, 0);
        timeBase = is_->VideoDecoding.OutFilter->inputs[0]->time_base;
      }
      if (ret < 0) {
        if (ret == AVERROR_EOF) is_->VideoDecoding.Decoder.Finished.store(serial, kRelaxed);
        return 0;
      }
      double delay = ClockNow() - is_->VideoDecoding.LastFilterTime.load(kRelaxed);
      if (std::fabs(delay) > kMaxFilterDelay) delay = 0;
      is_->VideoDecoding.LastFilterDelay.store(delay, kRelaxed);
      ret = host_.QueuePicture(is_, frame, PtsSeconds(frame, timeBase),
                               PictureDuration(frame_rate_), frame->pkt_pos, serial);
      slot::av_frame_unref(frame);
    }
    return ret;
  }

 private:
  TDecoderHost& host_;
  TFilterHost& filters_;
  TVideoState* const is_;
  AVRational frame_rate_;
  AVFilterGraph* graph_ = nullptr;  // also stored in is_->VideoDecoding.Graph once built
  TGraphInput last_;
};

// Feeds the decoder's pace with a picture of the serial it follows that
// came out `late` seconds after its time; logs a change of quality.
void FollowDecodePace(const TFFBaseComponent* sender, TVideoState* is, double late) {
  TDecoder& decoder = is->VideoDecoding.Decoder;
  if (decoder.PacketSerial.load(kRelaxed) != decoder.PacedSerial) return;
  const TDecodeQuality before = decoder.Pace.Quality();
  if (!decoder.Pace.OnPicture(ClockNow(), late)) return;
  const TDecodeQuality after = decoder.Pace.Quality();
  if (after > before) {
    if (before == TDecodeQuality::kFull) is->VideoDecoding.QualityLowered.fetch_add(1, kRelaxed);
    GetLogger()->LogFmt(sender, llVerbose, "Video decoding is behind (%.0f ms): %s", late * 1000.0,
                        DecodeQualityText(after));
  } else {
    if (after == TDecodeQuality::kFull) is->VideoDecoding.QualityRestored.fetch_add(1, kRelaxed);
    GetLogger()->LogFmt(sender, llVerbose, "Video decoding has caught up: %s",
                        DecodeQualityText(after));
  }
}

struct FrameDeleter {
  void operator()(AVFrame* frame) const { slot::av_frame_free(&frame); }
};

// The video decoder thread's loop: each decoded picture passes the exact
// seek's gate (which may hold it back as the target's candidate), then is
// filtered (or not) and queued.
class TVideoPictureLoop {
 public:
  // frame and held are the caller's frames, alive as long as the loop.
  TVideoPictureLoop(TDecoderHost& host, TFilterHost& filters, const TSeekSignals& signals,
                    TVideoState* is, AVFrame* frame, AVFrame* held)
      : host_(host),
        signals_(signals),
        is_(is),
        frame_(frame),
        held_(held),
        time_base_(is->Streams.VideoStream.load(kRelaxed)->time_base),
        frame_rate_(GuessFrameRate(is->Streams.VideoStream.load(kRelaxed))),
        filtering_(host, filters, is, frame_rate_) {}

  // Decodes until the decoder ends (0) or a queueing fails (its error).
  int Run() {
    for (;;) {
      const int got = GetVideoFrame(host_, is_, frame_);
      if (got < 0) {
        GetLogger()->LogFmt(host_.LogSender(), llError, "Error: get_video_frame() return %d", got);
        return 0;
      }
      const int serial = is_->VideoDecoding.Decoder.PacketSerial.load(kRelaxed);
      if (const int ret = got == 0 ? OnNoPicture(serial) : OnPicture(serial); ret < 0)
        return ret;
    }
  }

 private:
  // No picture this time (dropped, or the stream ended): an end before any
  // picture after the target makes the held one the target.
  int OnNoPicture(int serial) {
    if (gate_.Holding() && is_->VideoDecoding.Decoder.Finished.load(kRelaxed) == serial &&
        gate_.OnEnd(serial))
      return QueueTarget(held_, serial);
    return 0;
  }

  // The decoded picture in frame_: held, queued, or queued after the held
  // target. 0 or the error that ends the thread.
  int OnPicture(int serial) {
    const int64_t ptsUs = frame_->pts == AV_NOPTS_VALUE
                              ? INT64_MIN
                              : slot::av_rescale_q(frame_->pts, time_base_, AVRational{1, 1000000});
    const TExactPictureStep step =
        gate_.OnPicture(serial, is_->Seek.VideoExactSerial.load(kRelaxed),
                        is_->Seek.ExactTarget.load(kRelaxed), ptsUs);
    if (gate_.DropHeld()) slot::av_frame_unref(held_);
    // The pace follows a serial from its first picture that is not held
    // back for an exact seek.
    if (step != TExactPictureStep::kHold && is_->VideoDecoding.Decoder.PacedSerial != serial) {
      is_->VideoDecoding.Decoder.Pace.Reset();
      is_->VideoDecoding.Decoder.PacedSerial = serial;
    }
    switch (step) {
      case TExactPictureStep::kHold:
        slot::av_frame_unref(held_);
        slot::av_frame_move_ref(held_, frame_);
        return 0;
      case TExactPictureStep::kReleaseThenPass:
        if (const int ret = QueueTarget(held_, serial); ret < 0) return ret;
        return Queue(frame_, serial);
      case TExactPictureStep::kPassTarget:
        return QueueTarget(frame_, serial);
      case TExactPictureStep::kPass:
        return Queue(frame_, serial);
    }
    return 0;
  }

  // Filters (or not) and queues one picture; 0 or the error that ends the
  // thread.
  int Queue(AVFrame* picture, int serial) {
    int ret;
    if (host_.DisableVideoFilter()) {
      ret = host_.QueuePicture(is_, picture, PtsSeconds(picture, time_base_),
                               PictureDuration(frame_rate_), picture->pkt_pos, serial);
      slot::av_frame_unref(picture);
    } else {
      if (!filtering_.Prepare(picture, serial)) return AVERROR(EINVAL);
      ret = filtering_.Run(picture, serial);
    }
    if (ret < 0) return ret;
    VideoPictureHandled(host_, signals_, is_);
    return 0;
  }

  // The picture at an exact seek's target: it completes the seek before it
  // is queued, so that the display neither takes it for a picture from
  // before a paused seek nor drops it to catch up.
  int QueueTarget(AVFrame* picture, int serial) {
    is_->Seek.Served.store(false, kRelaxed);
    TPausedSeek requested = TPausedSeek::kRequested;
    is_->Seek.WhilePaused.compare_exchange_strong(requested, TPausedSeek::kFirstPictureDecoded,
                                                  kRelaxed);
    return Queue(picture, serial);
  }

  TDecoderHost& host_;
  const TSeekSignals signals_;
  TVideoState* const is_;
  AVFrame* const frame_;  // the picture just decoded
  AVFrame* const held_;   // the exact seek's candidate target
  const AVRational time_base_;
  const AVRational frame_rate_;
  TVideoFiltering filtering_;
  TExactPictureGate gate_;
};

}  // namespace

int GetVideoFrame(TDecoderHost& host, TVideoState* is, AVFrame* frame) {
  const int got = DecodeFrame(host, is, is->VideoDecoding.Decoder, frame, nullptr);
  if (got < 0) return -1;
  if (got == 0) return 0;

  AVStream* stream = is->Streams.VideoStream.load(kRelaxed);
  const double dpts = PtsSeconds(frame, stream->time_base);
  frame->sample_aspect_ratio = GuessSampleAspectRatio(stream, frame);
  is->VideoDecoding.LastFrameWidth.store(frame->width, kRelaxed);
  is->VideoDecoding.LastFrameHeight.store(frame->height, kRelaxed);

  const int32_t frameDrop = host.FrameDrop();
  if (frameDrop > 0 || (frameDrop != 0 && GetMasterSyncType(*is) != kSyncVideoMaster &&
                        is->Control.Step.load(kRelaxed) == TFrameStep::kNone)) {
    if (frame->pts != AV_NOPTS_VALUE) {
      const double diff = dpts - GetMasterClock(*is);
      const double late = is->VideoDecoding.LastFilterDelay.load(kRelaxed) - diff;  // > 0: late
      const bool comparable =
          !std::isnan(diff) && std::fabs(diff) < kNoSyncThreshold &&
          is->VideoDecoding.Decoder.PacketSerial.load(kRelaxed) == is->VideoClk.Serial.load(kRelaxed);
      if (comparable) FollowDecodePace(host.LogSender(), is, late);
      if (comparable && late > 0 && is->VideoQueue.PacketCount.load(kRelaxed) != 0) {
        is->VideoDecoding.FrameDropsEarly.fetch_add(1, kRelaxed);
        slot::av_frame_unref(frame);
        return 0;
      }
    }
  }
  return 1;
}

int VideoThread(TDecoderHost& host, TFilterHost& filters, const TSeekSignals& signals,
                TVideoState* is) {
  std::unique_ptr<AVFrame, FrameDeleter> frame(slot::av_frame_alloc());
  std::unique_ptr<AVFrame, FrameDeleter> held(slot::av_frame_alloc());
  if (!frame || !held) return AVERROR(ENOMEM);
  TVideoPictureLoop loop(host, filters, signals, is, frame.get(), held.get());
  return loop.Run();
}

void VideoPictureHandled(TDecoderHost& host, const TSeekSignals& signals, TVideoState* is) {
  host.NoteStartupStep(ssFirstPictureDecoded);
  if (is->Seek.Served.load(kRelaxed) && is->Seek.FlushSeen.load(kRelaxed)) {
    is->Seek.Served.store(false, kRelaxed);
    is->Seek.WhilePaused.store(TPausedSeek::kFirstPictureDecoded, kRelaxed);
  }
  signals.VideoFrame.SetEvent();
  std::atomic<bool>& seeking = signals.Seeking;
  if (seeking.load(kRelaxed) && !is->Seek.Request.load(kRelaxed)) seeking.store(false, kRelaxed);
  // The display clears the counter once it has shown the first picture; an
  // increment must not bring a cleared counter back (the display would then
  // show a second picture of a paused open).
  int openPausedFrames = is->Control.OpenPausedFrames.load(kRelaxed);
  while (openPausedFrames != 0 && !is->Control.OpenPausedFrames.compare_exchange_weak(
                                      openPausedFrames, openPausedFrames + 1, kRelaxed)) {
  }
  if (openPausedFrames == 1) host.PostPlayState(psPause);
}
