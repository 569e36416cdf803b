/*
 * Makes and frees the memory, converter and black starting bitmap behind one picture slot, and
 * gives the main thread a way to take a buffer's lock that keeps its queued calls running.
 * CreatePictureBuffer returns a unique_ptr, so a failure half way cleans up after itself; once the
 * caller releases it into a slot's reference, ReleasePictureBuffer deletes it.
 */
#include "bitmapout/picture_buffer.h"

#include <chrono>
#include <thread>

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"
#include "platform/lock.h"
#include "platform/main_thread.h"

TPictureBuffer::~TPictureBuffer() {
  // av_free accepts null, so a buffer whose allocation failed is destroyed the same way.
  if (slot::av_free) slot::av_free(Memory);
}

std::unique_ptr<TPictureBuffer> CreatePictureBuffer(int width, int height, AVPixelFormat format,
                                                    int bitsPerPixel) {
  auto buffer = std::make_unique<TPictureBuffer>();
  buffer->Width = width;
  buffer->Height = height;
  buffer->PixelFormat = format;
  const int size = slot::avpicture_get_size(format, width, height);
  if (size <= 0) return nullptr;
  buffer->Memory = static_cast<uint8_t*>(slot::av_malloc(static_cast<size_t>(size)));
  if (!buffer->Memory) return nullptr;
  buffer->MemorySize = size;
  slot::avpicture_fill(&buffer->Picture, buffer->Memory, format, width, height);
  buffer->Converter.SetBitsPixel(bitsPerPixel);
  TBitmap& bitmap = buffer->Converter.Bitmap();
  TLockGuard canvas(bitmap.Canvas());
  bitmap.SetSize(width, height);
  bitmap.Canvas().FillRect(TRect{0, 0, width, height}, RGBColor(0, 0, 0));
  return buffer;
}

void ReleasePictureBuffer(void* buffer) { delete static_cast<TPictureBuffer*>(buffer); }

std::unique_lock<TLock> LockPictureBufferServing(TPictureBuffer& buffer) {
  if (!IsMainThread()) return std::unique_lock<TLock>(buffer.Lock);
  std::unique_lock<TLock> lock(buffer.Lock, std::try_to_lock);
  while (!lock.owns_lock()) {
    // Sleeps only when no call was served, so waiting calls are worked off without a pause between
    // tries.
    if (!ServeMainThreadCalls()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lock.try_lock();
  }
  return lock;
}
