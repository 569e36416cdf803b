#pragma once
// Packet queue: an unbounded FIFO of demultiplexed packets between the read
// thread (producer) and one decoder thread (consumer).
//
// Threads: the read thread puts (and, after a seek, flushes and starts); the
// stream's decoder thread gets; the application's thread aborts, flushes and
// starts through component open/close. Mutex guards First/Last and the node
// chain; every field below is also written under Mutex. PacketCount, Size,
// Duration, AbortRequest, Serial and NoMoreData are relaxed atomics because
// other threads read them without the lock (read-ahead decisions, external
// clock speed, frame-queue waits, clock serial checks); a stale value there
// only delays one decision.
// Ownership: the queue owns its nodes and the packet references in them; a
// put takes over the caller's packet references whether it succeeds or not.

#include <atomic>
#include <cstdint>

extern "C" {
#include <libavcodec/packet.h>
}

struct SDL_mutex;
struct SDL_cond;
class TFailureReport;

// One queued packet. Allocated with av_malloc, freed with av_free.
struct TPacketNode {
  AVPacket Packet;   // owns the references the packet carried when put
  TPacketNode* Next;
  int32_t Serial;    // the queue's serial when the packet was put
};

// Bytes each queued packet adds to Size on top of its payload.
constexpr int32_t kPacketNodeOverhead = 80;

struct TPacketQueue {
  TPacketNode* First = nullptr;  // guarded by Mutex
  TPacketNode* Last = nullptr;   // guarded by Mutex
  std::atomic<int32_t> PacketCount{0};
  std::atomic<int32_t> Size{0};       // sum of (packet size + 80)
  std::atomic<int64_t> Duration{0};   // sum of packet durations, stream time base
  std::atomic<int32_t> AbortRequest{0};
  std::atomic<int32_t> Serial{0};     // raised by each put of the flush packet
  std::atomic<int32_t> NoMoreData{0}; // end of input with an empty queue; cleared by put
  SDL_mutex* Mutex = nullptr;         // owned; created by PacketQueueInit
  SDL_cond* Cond = nullptr;           // owned; signalled on every put and on abort
};

// Zeroes the queue, creates its mutex and condition and leaves it aborted.
// 0, or AVERROR(ENOMEM) after reporting "SDL_CreateMutex(): %s" /
// "SDL_CreateCond(): %s" to `report` (remembered); with a nil report the
// text goes to the log only.
int PacketQueueInit(TPacketQueue& queue, TFailureReport* report);

// Clears the abort request and queues the flush packet (serial + 1).
void PacketQueueStart(TPacketQueue& queue);

// Takes over `packet` (its fields are copied; the caller must not unref it).
// 0, or -1 when aborted or out of memory; on failure the packet is
// unreferenced unless it is the flush packet.
int PacketQueuePut(TPacketQueue& queue, AVPacket* packet);

// Queues an empty packet (no data, size 0) for `streamIndex`: end of stream.
int PacketQueuePutNull(TPacketQueue& queue, int streamIndex);

// 1 and the packet (its references move to the caller; `serial` when not
// nil); 0 when empty and not blocking; -1 when aborted (also while blocked).
int PacketQueueGet(TPacketQueue& queue, AVPacket* packet, bool block, int* serial);

// Drops every queued packet; serial, abort request and no-more-data stay.
void PacketQueueFlush(TPacketQueue& queue);

// Sets the abort request and wakes a blocked get.
void PacketQueueAbort(TPacketQueue& queue);

// Flushes, then destroys the mutex and the condition.
void PacketQueueDestroy(TPacketQueue& queue);
