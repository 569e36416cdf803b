#include "engine/decode/decoder.h"

#include <SDL2/SDL.h>

#include "binding/av_codec_slots.h"
#include "binding/sdl2_slots.h"
#include "engine/decode/frame_queue.h"
#include "engine/read/packet_queue.h"
#include "logging/logger.h"

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}  // namespace

void DecoderInit(TDecoder& decoder, AVCodecContext* codecContext, TPacketQueue* queue,
                 SDL_cond* emptyQueueCond) {
  decoder.PendingPacket = AVPacket{};
  decoder.PacketPending = 0;
  decoder.Finished.store(0, kRelaxed);
  decoder.NextPts = 0;
  decoder.NextPtsTb = AVRational{0, 1};
  decoder.StartPtsTb = AVRational{0, 1};
  decoder.Thread = nullptr;
  decoder.CodecContext = codecContext;
  decoder.Queue = queue;
  decoder.EmptyQueueCond = emptyQueueCond;
  decoder.StartPts = AV_NOPTS_VALUE;
  decoder.PacketSerial.store(-1, kRelaxed);
  decoder.OwnDiscardsKnown = false;
  decoder.Pace.Reset();
  decoder.PacedSerial = -1;
}

int DecoderStart(const TFFBaseComponent* logSender, TDecoder& decoder,
                 TDecoderThreadFunc function, TVideoState* is) {
  PacketQueueStart(*decoder.Queue);
  decoder.Thread = slot::SDL_CreateThread(function, "decoder", is);
  if (!decoder.Thread) {
    GetLogger()->LogFmt(logSender, llError, "SDL_CreateThread(): %s", slot::SDL_GetError());
    return AVERROR(ENOMEM);
  }
  return 0;
}

void DecoderAbort(TDecoder& decoder, TFrameQueue& frameQueue) {
  if (!decoder.Queue) return;
  PacketQueueAbort(*decoder.Queue);
  // The signal follows the abort so that a thread blocked on a full frame queue wakes, sees the
  // abort and returns. Without it the join below could wait forever.
  FrameQueueSignal(frameQueue);
  if (decoder.Thread) slot::SDL_WaitThread(decoder.Thread, nullptr);
  decoder.Thread = nullptr;
  PacketQueueFlush(*decoder.Queue);
}

void DecoderDestroy(TDecoder& decoder) {
  slot::av_packet_unref(&decoder.PendingPacket);
  decoder.PacketPending = 0;
  slot::avcodec_free_context(&decoder.CodecContext);
}
