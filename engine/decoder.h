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

extern "C" {
#include <libavcodec/avcodec.h>
}

struct SDL_cond;
struct SDL_Thread;
struct TPacketQueue;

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
};
