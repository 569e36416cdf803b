#include "engine/decode/frame_queue.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"
#include "binding/sdl2_slots.h"
#include "binding/sdl_mutex_guard.h"
#include "engine/read/failure_report.h"
#include "engine/read/packet_queue.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

bool Aborted(const TFrameQueue& queue) {
  return queue.PacketQueue->AbortRequest.load(kRelaxed) != 0;
}

int Wrap(const TFrameQueue& queue, int index) { return index % queue.MaxSize; }

}  // namespace

void FrameQueueUnrefItem(TFrameSlot& slot) {
  slot.SubtitleImages.clear();
  if (slot.Frame) slot::av_frame_unref(slot.Frame);
  slot::avsubtitle_free(&slot.Subtitle);
}

namespace {

// Every field of the slot back to its initial value (releasing what it
// holds). Keep in step with TFrameSlot.
void ResetSlot(TFrameSlot& slot) {
  slot.Frame = nullptr;
  slot.Subtitle = AVSubtitle{};
  slot.Serial.store(0, kRelaxed);
  slot.Pts = 0;
  slot.Duration = 0;
  slot.Pos.store(0, kRelaxed);
  slot.Allocated = 0;
  slot.Width = 0;
  slot.Height = 0;
  slot.Format = 0;
  slot.SampleAspectRatio = AVRational{0, 1};
  slot.Uploaded = 0;
  slot.VerticalFlip = 0;
  slot.BackEndPicture.Reset();
  slot.SubtitleImages.clear();
}

}  // namespace

int FrameQueueInit(TFrameQueue& queue, TPacketQueue* packetQueue, int maxSize,
                   TFailureReport* report, int keepLast) {
  for (TFrameSlot& slot : queue.Slots) ResetSlot(slot);
  queue.ReadIndex.store(0, kRelaxed);
  queue.WriteIndex.store(0, kRelaxed);
  queue.Size.store(0, kRelaxed);
  queue.Shown.store(0, kRelaxed);
  queue.MaxSize = 0;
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
  queue.PacketQueue = packetQueue;
  queue.MaxSize = std::min(maxSize, kFrameQueueSlots);
  queue.KeepLast = keepLast != 0;
  for (int i = 0; i < queue.MaxSize; ++i) {
    queue.Slots[i].Frame = slot::av_frame_alloc();
    if (!queue.Slots[i].Frame) return AVERROR(ENOMEM);
  }
  return 0;
}

void FrameQueueDestroy(TFrameQueue& queue) {
  for (int i = 0; i < queue.MaxSize; ++i) {
    TFrameSlot& slot = queue.Slots[i];
    FrameQueueUnrefItem(slot);
    slot::av_frame_free(&slot.Frame);
    slot.BackEndPicture.Reset();
  }
  queue.MaxSize = 0;
  if (queue.Mutex) slot::SDL_DestroyMutex(queue.Mutex);
  if (queue.Cond) slot::SDL_DestroyCond(queue.Cond);
  queue.Mutex = nullptr;
  queue.Cond = nullptr;
}

void FrameQueueSignal(TFrameQueue& queue) {
  // Holding the mutex keeps the signal from falling between a waiter's check and its SDL_CondWait,
  // where it would be lost.
  TSDLMutexGuard guard(queue.Mutex);
  slot::SDL_CondSignal(queue.Cond);
}

TFrameSlot* FrameQueuePeek(TFrameQueue& queue) {
  // With MaxSize 3, ReadIndex 2 and Shown 1 this is slot (2 + 1) % 3 = 0. Nothing here checks that
  // the slot is filled; FrameQueueRemaining or FrameQueuePeekReadable tells that.
  return &queue.Slots[Wrap(queue, queue.ReadIndex.load(kRelaxed) + queue.Shown.load(kRelaxed))];
}

TFrameSlot* FrameQueuePeekNext(TFrameQueue& queue) {
  return &queue.Slots[Wrap(queue, queue.ReadIndex.load(kRelaxed) + queue.Shown.load(kRelaxed) + 1)];
}

TFrameSlot* FrameQueuePeekLast(TFrameQueue& queue) {
  return &queue.Slots[queue.ReadIndex.load(kRelaxed)];
}

TFrameSlot* FrameQueuePeekWritable(TFrameQueue& queue) {
  {
    TSDLMutexGuard guard(queue.Mutex);
    while (queue.Size.load(kRelaxed) >= queue.MaxSize && !Aborted(queue))
      slot::SDL_CondWait(queue.Cond, queue.Mutex);
  }
  // An abort ends the wait even when the ring is full, so the flag is tested again before a slot
  // is handed out.
  if (Aborted(queue)) return nullptr;
  return &queue.Slots[queue.WriteIndex.load(kRelaxed)];
}

TFrameSlot* FrameQueuePeekReadable(TFrameQueue& queue) {
  bool readable;
  {
    TSDLMutexGuard guard(queue.Mutex);
    while (queue.Size.load(kRelaxed) - queue.Shown.load(kRelaxed) <= 0 && !Aborted(queue) &&
           !queue.PacketQueue->NoMoreData.load(kRelaxed))
      slot::SDL_CondWait(queue.Cond, queue.Mutex);
    // Counted again because no-more-data also ends the wait; frames still in the ring are
    // delivered before the reader gets null.
    readable = queue.Size.load(kRelaxed) - queue.Shown.load(kRelaxed) > 0;
  }
  if (Aborted(queue) || !readable) return nullptr;
  return FrameQueuePeek(queue);
}

void FrameQueuePush(TFrameQueue& queue) {
  int next = queue.WriteIndex.load(kRelaxed) + 1;
  queue.WriteIndex.store(next == queue.MaxSize ? 0 : next, kRelaxed);
  TSDLMutexGuard guard(queue.Mutex);
  queue.Size.fetch_add(1, std::memory_order_release);  // publishes the slot
  slot::SDL_CondSignal(queue.Cond);
}

void FrameQueueNext(TFrameQueue& queue) {
  // With KeepLast and Size 2, the first call only sets Shown, leaving 2 - 1 = 1 remaining. The
  // second releases the old slot and moves ReadIndex on; Shown stays 1, so the new read slot
  // counts as shown and 1 - 1 = 0 remain.
  if (queue.KeepLast && !queue.Shown.load(kRelaxed)) {
    queue.Shown.store(1, kRelaxed);
    return;
  }
  int read = queue.ReadIndex.load(kRelaxed);
  // The data is released before Size drops, because from then on the writer may refill the slot.
  FrameQueueUnrefItem(queue.Slots[read]);
  queue.ReadIndex.store(read + 1 == queue.MaxSize ? 0 : read + 1, kRelaxed);
  TSDLMutexGuard guard(queue.Mutex);
  queue.Size.fetch_sub(1, std::memory_order_release);  // hands the slot back
  slot::SDL_CondSignal(queue.Cond);
}

int FrameQueueRemaining(const TFrameQueue& queue) {
  return queue.Size.load(std::memory_order_acquire) - queue.Shown.load(kRelaxed);
}

int64_t FrameQueueLastPos(const TFrameQueue& queue) {
  const TFrameSlot& slot = queue.Slots[queue.ReadIndex.load(kRelaxed)];
  if (queue.Shown.load(kRelaxed) && slot.Serial == queue.PacketQueue->Serial.load(kRelaxed))
    return slot.Pos;
  return -1;
}
