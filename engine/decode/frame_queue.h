#pragma once
// Frame queue: a fixed ring of decoded frames (pictures, subtitles or sample
// frames) between one decoder thread (writer) and one consumer (the display
// refresh or the audio output).
//
// Threads: the writer calls PeekWritable/Push; the reader calls
// PeekReadable/Peek/PeekNext/PeekLast/Next/Remaining/LastPos; any thread may
// call Signal. WriteIndex is touched by the writer only, ReadIndex and Shown by
// the reader only (they are relaxed atomics because LastPos may be asked from
// another thread). Size changes under Mutex and is read without it; its
// changes are release stores and Remaining reads it with acquire, so a reader
// that checks Remaining before Peek sees the slot the writer filled. Waits use
// Cond with Mutex and end when the bound packet queue is aborted (or, for
// readers, marked no-more-data). The slot contents are handed over through
// Size: a slot between the read and the write index belongs to the reader.
// Ownership: the queue owns its slots' AVFrames and everything referenced by
// the slots; the bound packet queue is borrowed.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

#include "engine/decode/back_end_ref.h"

struct SDL_mutex;
struct SDL_cond;
struct TPacketQueue;
class TFailureReport;

constexpr int kFrameQueueSlots = 16;

// One ring position; the engine and the output back ends fill it.
struct TFrameSlot {
  AVFrame* Frame = nullptr;  // allocated with the queue, reused; owns the frame reference
  AVSubtitle Subtitle{};     // decoded subtitle (subtitle queue)
  // Serial and Pos are read by FrameQueueLastPos from threads other than
  // the queue's reader (position updates) while the writer may be refilling
  // the slot the reader just released: relaxed atomics, a stale value only
  // reports an older byte position.
  std::atomic<int> Serial{0};  // packet serial of the data
  double Pts = 0;            // seconds, NaN unknown
  double Duration = 0;       // seconds
  std::atomic<int64_t> Pos{0};  // byte position in the input, -1 unknown
  int Allocated = 0;         // back-end flag
  int Width = 0;
  int Height = 0;
  int Format = 0;
  AVRational SampleAspectRatio{0, 1};
  int Uploaded = 0;          // picture already transferred to the output
  int VerticalFlip = 0;      // picture stored bottom-up
  // Picture record of the bitmap back end; released by FrameQueueDestroy only.
  TBackEndRef BackEndPicture;
  // One back-end image per subtitle rectangle; released with the slot's data.
  std::vector<TBackEndRef> SubtitleImages;
};

struct TFrameQueue {
  std::array<TFrameSlot, kFrameQueueSlots> Slots;
  std::atomic<int> ReadIndex{0};
  std::atomic<int> WriteIndex{0};
  std::atomic<int> Size{0};
  int MaxSize = 0;
  int KeepLast = 0;
  std::atomic<int> Shown{0};
  SDL_mutex* Mutex = nullptr;  // owned
  SDL_cond* Cond = nullptr;    // owned
  TPacketQueue* PacketQueue = nullptr;  // borrowed: the stream's packet queue
};

// Zeroes the queue, creates mutex and condition, binds `packetQueue`, uses
// min(maxSize, 16) slots and allocates one AVFrame per used slot.
// 0, or AVERROR(ENOMEM) ("SDL_CreateMutex(): %s" / "SDL_CreateCond(): %s"
// reported to `report`, remembered, or with a nil report logged only; no
// message when a frame cannot be allocated).
int FrameQueueInit(TFrameQueue& queue, TPacketQueue* packetQueue, int maxSize,
                   TFailureReport* report, int keepLast);

// Releases every used slot's data, frame and back-end picture; destroys the
// mutex and the condition.
void FrameQueueDestroy(TFrameQueue& queue);

// Wakes every waiter so it re-checks abort and no-more-data.
void FrameQueueSignal(TFrameQueue& queue);

// The next slot to show / the one after it / the one on screen (no wait).
TFrameSlot* FrameQueuePeek(TFrameQueue& queue);
TFrameSlot* FrameQueuePeekNext(TFrameQueue& queue);
TFrameSlot* FrameQueuePeekLast(TFrameQueue& queue);

// Waits for a free slot; nil when the packet queue is aborted.
TFrameSlot* FrameQueuePeekWritable(TFrameQueue& queue);

// Waits for a readable slot; nil when the packet queue is aborted, or when it
// is marked no-more-data and nothing is readable.
TFrameSlot* FrameQueuePeekReadable(TFrameQueue& queue);

// Publishes the slot returned by PeekWritable.
void FrameQueuePush(TFrameQueue& queue);

// Releases the read slot (with keep last the first call only marks it shown).
void FrameQueueNext(TFrameQueue& queue);

// Slots written and not yet read.
int FrameQueueRemaining(const TFrameQueue& queue);

// Byte position of the slot on screen when it belongs to the packet queue's
// current serial, else -1.
int64_t FrameQueueLastPos(const TFrameQueue& queue);

// Frees a slot's subtitle images, unreferences its frame and its subtitle.
void FrameQueueUnrefItem(TFrameSlot& slot);
