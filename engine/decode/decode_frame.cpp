// The decode step shared by the three decoder threads.

#include "engine/decode/decode_frame.h"

#include <algorithm>

#include <SDL2/SDL.h>

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"
#include "binding/sdl2_slots.h"
#include "engine/decode/decoder.h"
#include "engine/decode/decoder_host.h"
#include "engine/read/flush_packet.h"
#include "engine/read/packet_queue.h"
#include "engine/open/video_state.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Video: the frame's pts as DecoderReorderPTS asks.
void SetVideoPts(AVFrame* frame, int32_t reorderPts) {
  if (reorderPts == -1)
    frame->pts = slot::av_frame_get_best_effort_timestamp(frame);
  else if (reorderPts == 0)
    frame->pts = frame->pkt_dts;
}

// Audio: the frame's pts in 1/sample rate; predicted from the previous frame
// when the codec gave none.
void SetAudioPts(TDecoder& decoder, AVFrame* frame) {
  const AVRational tb{1, frame->sample_rate};
  if (frame->pts != AV_NOPTS_VALUE)
    frame->pts = slot::av_rescale_q(frame->pts, decoder.CodecContext->pkt_timebase, tb);
  else if (decoder.NextPts != AV_NOPTS_VALUE)
    frame->pts = slot::av_rescale_q(decoder.NextPts, decoder.NextPtsTb, tb);
  if (frame->pts != AV_NOPTS_VALUE) {
    decoder.NextPts = frame->pts + frame->nb_samples;
    decoder.NextPtsTb = tb;
  }
}

// Takes the next packet of the queue's current serial (or the pending one).
// False when the queue was aborted.
bool TakePacket(TDecoder& decoder, AVPacket* packet) {
  for (;;) {
    if (decoder.Queue->PacketCount.load(kRelaxed) == 0)
      slot::SDL_CondSignal(decoder.EmptyQueueCond);
    if (decoder.PacketPending) {
      slot::av_packet_move_ref(packet, &decoder.PendingPacket);
      decoder.PacketPending = 0;
    } else {
      int serial = 0;
      if (PacketQueueGet(*decoder.Queue, packet, true, &serial) < 0) return false;
      decoder.PacketSerial.store(serial, kRelaxed);
    }
    if (decoder.Queue->Serial.load(kRelaxed) == decoder.PacketSerial.load(kRelaxed)) return true;
    slot::av_packet_unref(packet);
  }
}

// Keeps `packet` to be given to the codec again by the next call.
void KeepPending(TDecoder& decoder, AVPacket* packet) {
  decoder.PacketPending = 1;
  slot::av_packet_move_ref(&decoder.PendingPacket, packet);
}

// Video: whether `packet` of an exact seek's serial is so far before the
// target that its picture cannot be the one shown (a picture lasts less
// than two packet durations, and at least 0.1 s is kept as a margin).
bool FarBeforeExactTarget(TVideoState* is, TDecoder& decoder, const AVPacket& packet) {
  if (!packet.data || packet.pts == AV_NOPTS_VALUE ||
      decoder.PacketSerial.load(kRelaxed) != is->Seek.VideoExactSerial.load(kRelaxed))
    return false;
  AVCodecContext* context = decoder.CodecContext;
  const AVRational micro{1, 1000000};
  const int64_t pts = slot::av_rescale_q(packet.pts, context->pkt_timebase, micro);
  int64_t margin = packet.duration > 0
                       ? 2 * slot::av_rescale_q(packet.duration, context->pkt_timebase, micro)
                       : 0;
  if (margin < 100000) margin = 100000;
  return pts < is->Seek.ExactTarget.load(kRelaxed) - margin;
}

// Video: what the codec discards for `packet`: at least its own settings;
// the loop filter of non-reference pictures far before an exact seek's
// target (never shown); and, for the serial the pace follows, what the
// pace's quality leaves out.
void ChooseDiscards(TVideoState* is, TDecoder& decoder, const AVPacket& packet) {
  AVCodecContext* context = decoder.CodecContext;
  if (!decoder.OwnDiscardsKnown) {
    decoder.OwnSkipFrame = context->skip_frame;
    decoder.OwnSkipLoopFilter = context->skip_loop_filter;
    decoder.OwnDiscardsKnown = true;
  }
  AVDiscard skipFrame = decoder.OwnSkipFrame;
  AVDiscard skipLoopFilter = decoder.OwnSkipLoopFilter;
  if (FarBeforeExactTarget(is, decoder, packet))
    skipLoopFilter = std::max(skipLoopFilter, AVDISCARD_NONREF);
  if (decoder.PacketSerial.load(kRelaxed) == decoder.PacedSerial) {
    const TDecodeDiscards paced = DiscardsFor(decoder.Pace.Quality());
    skipFrame = std::max(skipFrame, paced.SkipFrame);
    skipLoopFilter = std::max(skipLoopFilter, paced.SkipLoopFilter);
  }
  context->skip_frame = skipFrame;
  context->skip_loop_filter = skipLoopFilter;
}

}  // namespace

int DecodeFrame(TDecoderHost& host, TVideoState* is, TDecoder& decoder, AVFrame* frame,
                AVSubtitle* subtitle) {
  AVCodecContext* context = decoder.CodecContext;
  // Kept across the loop: a subtitle result is answered at the top of the
  // next round, like a received frame.
  int ret = AVERROR(EAGAIN);
  for (;;) {
    if (decoder.Queue->Serial.load(kRelaxed) == decoder.PacketSerial.load(kRelaxed)) {
      do {
        if (context->codec_type == AVMEDIA_TYPE_VIDEO) {
          ret = slot::avcodec_receive_frame(context, frame);
          if (ret >= 0) SetVideoPts(frame, host.DecoderReorderPTS());
        } else if (context->codec_type == AVMEDIA_TYPE_AUDIO) {
          ret = slot::avcodec_receive_frame(context, frame);
          if (ret >= 0) SetAudioPts(decoder, frame);
        }
        if (ret == AVERROR_EOF) {
          decoder.Finished.store(decoder.PacketSerial.load(kRelaxed), kRelaxed);
          slot::avcodec_flush_buffers(context);
          return 0;
        }
        if (ret >= 0) {
          if (!is->Read.FrameDecoded.load(kRelaxed)) is->Read.FrameDecoded.store(true, kRelaxed);
          return 1;
        }
      } while (ret != AVERROR(EAGAIN));
    }

    AVPacket packet{};
    if (!TakePacket(decoder, &packet)) return -1;

    if (IsFlushPacket(&packet)) {
      slot::avcodec_flush_buffers(context);
      is->Seek.FlushSeen.store(true, kRelaxed);
      decoder.Finished.store(0, kRelaxed);
      decoder.NextPts = decoder.StartPts;
      decoder.NextPtsTb = decoder.StartPtsTb;
      continue;
    }

    const bool hadData = packet.data != nullptr;
    const bool nullPacket = !hadData && packet.size == 0;
    if (context->codec_type == AVMEDIA_TYPE_SUBTITLE) {
      int gotSubtitle = 0;
      ret = slot::avcodec_decode_subtitle2(context, subtitle, &gotSubtitle, &packet);
      if (ret < 0) {
        ret = AVERROR(EAGAIN);
      } else {
        // A subtitle out of a packet without data: the codec may hold more.
        if (gotSubtitle && !hadData) KeepPending(decoder, &packet);
        ret = gotSubtitle ? 0 : (hadData ? AVERROR(EAGAIN) : AVERROR_EOF);
      }
    } else {
      if (context->codec_type == AVMEDIA_TYPE_VIDEO) ChooseDiscards(is, decoder, packet);
      if (slot::avcodec_send_packet(context, &packet) == AVERROR(EAGAIN)) {
        slot::av_log(context, AV_LOG_ERROR,
                     "Receive_frame and send_packet both returned EAGAIN, which is an API "
                     "violation.\n");
        KeepPending(decoder, &packet);
      }
    }

    if (nullPacket && host.IsCurrentPlayback(is) && !is->Read.EndReached.load(kRelaxed))
      host.UpdatePosition();
    slot::av_packet_unref(&packet);
  }
}
