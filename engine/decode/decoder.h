#pragma once
// Decoder record: one per stream type of a video state (audio, video,
// subtitle). The decoder thread bodies and their helpers build on it.
//
// Threads: the decoder's own thread uses every field; the application's
// thread starts and stops it (component open/close) while the thread is not
// running. Finished and PacketSerial are read by the read thread (end
// detection) without a lock, hence atomics.
// Ownership: the decoder owns its codec context and its pending packet; the
// queue and the empty-queue signal are borrowed from the video state.

#include <atomic>
#include <cstdint>

#include "engine/decode/decode_pace.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

struct SDL_cond;
struct SDL_Thread;
struct TPacketQueue;
struct TFrameQueue;
struct TVideoState;
class TFFBaseComponent;

struct TDecoder {
  AVPacket PendingPacket{};             // taken from the queue, not yet accepted
  TPacketQueue* Queue = nullptr;        // borrowed
  AVCodecContext* CodecContext = nullptr;  // owned
  std::atomic<int> PacketSerial{-1};
  std::atomic<int> Finished{0};         // serial at which the codec ended; 0 = running
  int PacketPending = 0;
  SDL_cond* EmptyQueueCond = nullptr;   // borrowed: the continue-read signal
  int64_t StartPts = AV_NOPTS_VALUE;
  AVRational StartPtsTb{0, 1};
  int64_t NextPts = 0;
  AVRational NextPtsTb{0, 1};
  SDL_Thread* Thread = nullptr;
  // Video: what the codec discards is chosen per packet from the codec's
  // own settings (taken at the first packet), the exact seek (no loop
  // filter on non-reference pictures far before its target) and the pace
  // (Pace's quality, only for packets of PacedSerial: the serial whose
  // pictures the video thread lets through, so never on the way to an
  // exact seek's target).
  bool OwnDiscardsKnown = false;
  AVDiscard OwnSkipFrame = AVDISCARD_DEFAULT;
  AVDiscard OwnSkipLoopFilter = AVDISCARD_DEFAULT;
  TDecodePace Pace;
  int PacedSerial = -1;
};

// ---- The decoder's life (decoder.cpp). Application's thread or the open
// phase, while the decoder's thread is not running (Start starts it, Abort
// joins it). ----

// A decoder thread body: receives the video state (SDL_ThreadFunction).
using TDecoderThreadFunc = int (*)(void* videoState);

// Resets the record (the pending packet must already be unreferenced), then
// stores the codec context (owned from here), the queue and the empty-queue
// signal; start pts := AV_NOPTS_VALUE, packet serial := -1.
void DecoderInit(TDecoder& decoder, AVCodecContext* codecContext, TPacketQueue* queue,
                 SDL_cond* emptyQueueCond);
// Starts the queue (PacketQueueStart), then the thread (named "decoder") with
// `is` as its argument. 0, or AVERROR(ENOMEM) after logging
// "SDL_CreateThread(): %s" at llError for `logSender`.
int DecoderStart(const TFFBaseComponent* logSender, TDecoder& decoder,
                 TDecoderThreadFunc function, TVideoState* is);
// Aborts the queue, wakes the frame queue's waiters, joins the thread and
// flushes the queue. Safe without a running thread.
void DecoderAbort(TDecoder& decoder, TFrameQueue& frameQueue);
// Unreferences the pending packet and frees the codec context.
void DecoderDestroy(TDecoder& decoder);

// The decode step is DecodeFrame (decode_frame.h).

// Opening and closing one stream's decoder are the player's
// OpenStreamComponent / CloseStreamComponent (stream_component.cpp).
