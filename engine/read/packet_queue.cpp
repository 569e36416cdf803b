#include "engine/read/packet_queue.h"

#include <SDL2/SDL.h>

#include <string>

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"
#include "binding/sdl2_slots.h"
#include "binding/sdl_mutex_guard.h"
#include "engine/read/failure_report.h"
#include "engine/read/flush_packet.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

void ResetCounters(TPacketQueue& queue) {
  queue.PacketCount.store(0, kRelaxed);
  queue.Size.store(0, kRelaxed);
  queue.Duration.store(0, kRelaxed);
}

// Appends `packet` to the chain. Mutex held.
int Put_Locked(TPacketQueue& queue, AVPacket* packet) {
  if (queue.AbortRequest.load(kRelaxed)) return -1;
  auto* node = static_cast<TPacketNode*>(slot::av_malloc(sizeof(TPacketNode)));
  if (!node) return -1;
  node->Packet = *packet;
  node->Next = nullptr;
  // Compares addresses, so a copy of the flush packet would not raise the serial. Raising it
  // before the stamp gives the flush node the new serial: the first start after init moves 0 to 1
  // and queues the flush packet with 1.
  if (packet == &FlushPacket()) queue.Serial.fetch_add(1, kRelaxed);
  node->Serial = queue.Serial.load(kRelaxed);

  if (!queue.Last)
    queue.First = node;
  else
    queue.Last->Next = node;
  queue.Last = node;
  queue.PacketCount.fetch_add(1, kRelaxed);
  // A 1000-byte packet adds 1080 and an empty one 80; PacketQueueGet subtracts the same sum.
  queue.Size.fetch_add(node->Packet.size + kPacketNodeOverhead, kRelaxed);
  queue.Duration.fetch_add(node->Packet.duration, kRelaxed);
  queue.NoMoreData.store(0, kRelaxed);
  slot::SDL_CondSignal(queue.Cond);
  return 0;
}

}  // namespace

int PacketQueueInit(TPacketQueue& queue, TFailureReport* report) {
  queue.First = nullptr;
  queue.Last = nullptr;
  ResetCounters(queue);
  queue.Serial.store(0, kRelaxed);
  queue.NoMoreData.store(0, kRelaxed);
  queue.Cond = nullptr;
  queue.Mutex = slot::SDL_CreateMutex();
  if (!queue.Mutex) {
    ReportFailure(report, std::string("SDL_CreateMutex(): ") + slot::SDL_GetError(), true);
    return AVERROR(ENOMEM);
  }
  queue.Cond = slot::SDL_CreateCond();
  if (!queue.Cond) {
    ReportFailure(report, std::string("SDL_CreateCond(): ") + slot::SDL_GetError(), true);
    return AVERROR(ENOMEM);
  }
  queue.AbortRequest.store(1, kRelaxed);
  return 0;
}

void PacketQueueStart(TPacketQueue& queue) {
  TSDLMutexGuard guard(queue.Mutex);
  queue.AbortRequest.store(0, kRelaxed);
  Put_Locked(queue, &FlushPacket());
}

int PacketQueuePut(TPacketQueue& queue, AVPacket* packet) {
  int result;
  {
    TSDLMutexGuard guard(queue.Mutex);
    result = Put_Locked(queue, packet);
  }
  // The flush packet is shared by the whole process, so a failed put must leave it untouched.
  if (result < 0 && packet != &FlushPacket()) slot::av_packet_unref(packet);
  return result;
}

int PacketQueuePutNull(TPacketQueue& queue, int streamIndex) {
  AVPacket packet{};
  slot::av_init_packet(&packet);
  packet.data = nullptr;
  packet.size = 0;
  packet.stream_index = streamIndex;
  return PacketQueuePut(queue, &packet);
}

int PacketQueueGet(TPacketQueue& queue, AVPacket* packet, bool block, int* serial) {
  TSDLMutexGuard guard(queue.Mutex);
  for (;;) {
    // Tested before the list, so an abort wins even while packets are still queued.
    if (queue.AbortRequest.load(kRelaxed)) return -1;
    TPacketNode* node = queue.First;
    if (node) {
      queue.First = node->Next;
      if (!queue.First) queue.Last = nullptr;
      queue.PacketCount.fetch_sub(1, kRelaxed);
      queue.Size.fetch_sub(node->Packet.size + kPacketNodeOverhead, kRelaxed);
      queue.Duration.fetch_sub(node->Packet.duration, kRelaxed);
      *packet = node->Packet;
      if (serial) *serial = node->Serial;
      slot::av_free(node);
      return 1;
    }
    if (!block) return 0;
    // The wait releases the mutex while asleep; the loop then checks the abort and the list again,
    // since a wake-up does not promise a packet.
    slot::SDL_CondWait(queue.Cond, queue.Mutex);
  }
}

void PacketQueueFlush(TPacketQueue& queue) {
  TSDLMutexGuard guard(queue.Mutex);
  TPacketNode* node = queue.First;
  while (node) {
    // Read before av_freep, which frees the node and nulls the pointer.
    TPacketNode* next = node->Next;
    slot::av_packet_unref(&node->Packet);
    slot::av_freep(&node);
    node = next;
  }
  queue.First = nullptr;
  queue.Last = nullptr;
  ResetCounters(queue);
}

void PacketQueueAbort(TPacketQueue& queue) {
  TSDLMutexGuard guard(queue.Mutex);
  queue.AbortRequest.store(1, kRelaxed);
  slot::SDL_CondSignal(queue.Cond);
}

void PacketQueueDestroy(TPacketQueue& queue) {
  // The mutex is null when its creation failed or the queue was already destroyed.
  if (queue.Mutex) PacketQueueFlush(queue);
  if (queue.Mutex) slot::SDL_DestroyMutex(queue.Mutex);
  if (queue.Cond) slot::SDL_DestroyCond(queue.Cond);
  queue.Mutex = nullptr;
  queue.Cond = nullptr;
}
