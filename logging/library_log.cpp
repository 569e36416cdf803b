#include "logging/library_log.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "logging/log_levels.h"
#include "logging/log_output.h"
#include "logging/logger.h"
#include "platform/locks.h"
#include "platform/thread_id.h"

std::atomic<int> LibLogLevel{32};
std::atomic<int> LogFlags{3};

namespace {

constexpr size_t kFirstLongTextSize = 4096;
constexpr size_t kLongTextStep = 2048;

// Never destroyed: library threads may still log during process exit.
TCriticalSection& CallbackLock() {
  static auto* lock = new TCriticalSection;
  return *lock;
}

// A copy of the last library entry delivered, with its own LongText; guarded
// by CallbackLock.
TLogEntry& LastLibraryEntry() {
  static auto* entry = new TLogEntry;
  return *entry;
}

std::unique_ptr<char[]> ZeroedBlock(size_t size) {
  return std::unique_ptr<char[]>(new char[size]());
}

// The library's "%s" with a null argument (the engine's close step prints one
// to flush): adds no text. A null format is treated the same way.
bool IsEmptyPiece(const char* fmt, va_list vl) {
  if (!fmt) return true;
  if (std::strcmp(fmt, "%s") != 0) return false;
  va_list args;
  va_copy(args, vl);
  const char* text = va_arg(args, const char*);
  va_end(args);
  return text == nullptr;
}

// Makes room for `extra` more characters after the `length` already in the
// entry's buffer: the inline text moves to a 4096-byte heap block, which then
// grows in 2048-byte steps. The new block is zero beyond the text.
void Reserve(TLogEntry& entry, size_t length, size_t extra) {
  const size_t needed = length + extra + 1;
  if (needed <= entry.TextCapacity()) return;
  size_t size = entry.LongText ? static_cast<size_t>(entry.LongTextSize) : kFirstLongTextSize;
  while (size < needed) size += kLongTextStep;
  std::unique_ptr<char[]> block = ZeroedBlock(size);
  std::memcpy(block.get(), entry.TextPtr(), length);
  if (!entry.LongText) entry.Text[0] = '\0';
  entry.LongText = std::move(block);
  entry.LongTextSize = static_cast<int32_t>(size);
}

// Appends the formatted piece to the entry's text (printf conventions of the
// C runtime, as the library's format strings expect). A piece the C runtime
// cannot format adds nothing.
void AppendPiece(TLogEntry& entry, const char* fmt, va_list vl) {
  const size_t length = strnlen(entry.TextPtr(), entry.TextCapacity());
  va_list args;
  va_copy(args, vl);
  const int extra = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  if (extra <= 0) return;
  Reserve(entry, length, static_cast<size_t>(extra));
  va_copy(args, vl);
  std::vsnprintf(entry.TextPtr() + length, entry.TextCapacity() - length, fmt, args);
  va_end(args);
}

// Control characters other than BS, TAB, LF, VT, FF and CR become '?'.
void MaskControlCharacters(char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 8 || (c >= 14 && c <= 31)) text[i] = '?';
  }
}

// Cuts the entry's text at its last line feed. The bytes after it start the
// thread's next unfinished line. Returns false when there is no line feed.
bool SplitAtLastLineFeed(TLogEntry& entry, void* avcl, int level) {
  char* text = entry.TextPtr();
  const size_t length = strnlen(text, entry.TextCapacity());
  auto* lineFeed = static_cast<char*>(memrchr(text, '\n', length));
  if (!lineFeed) return false;
  *lineFeed = '\0';
  char* rest = lineFeed + 1;
  const size_t restLength = length - static_cast<size_t>(rest - text);
  if (restLength > 0) {
    TLogEntry next;
    InitLogEntry(next, false, avcl, LibLevelToLogLevel(level));
    if (restLength < kLogTextSize) {
      std::memcpy(next.Text, rest, restLength);
      next.Text[restLength] = '\0';
    } else {
      const size_t size = (restLength / kLongTextStep + 1) * kLongTextStep;
      next.LongText = ZeroedBlock(size);
      next.LongTextSize = static_cast<int32_t>(size);
      std::memcpy(next.LongText.get(), rest, restLength);
    }
    PendingLines().Push(std::move(next));
  }
  return true;
}

// Sends a finished entry on, collapsing repeats of the last one. Runs under
// CallbackLock.
void DeliverFinished(TLogEntry&& entry) {
  TLogEntry& last = LastLibraryEntry();
  const bool collapse = (LogFlags.load() & 1) != 0;
  if (collapse && entry.ThreadID == last.ThreadID && entry.Context == last.Context &&
      entry.TextView() == last.TextView()) {
    ++last.RepeatCount;
    last.Time = NowLocalDateTime();
    return;
  }
  if (last.RepeatCount > 0) {
    // The summary of the swallowed repeats goes out before the new message.
    PushOutput(std::move(last));
    last.Clear();
  }
  if (collapse) last = entry.Copy();
  PushOutput(std::move(entry));
}

}  // namespace

TLogQueue& PendingLines() {
  static auto* queue = new TLogQueue;
  return *queue;
}

extern "C" void LibraryLogCallback(void* avcl, int level, const char* fmt, va_list vl) {
  if (level > LibLogLevel.load(std::memory_order_relaxed)) return;
  try {
    TDeliveryScope delivery;
    TLockGuard lock(CallbackLock());
    if (RegisteredLoggerMuted()) return;
    TLogEntry entry;
    if (!PendingLines().TakeByThread(entry, static_cast<uint32_t>(CurrentThreadId())))
      InitLogEntry(entry, false, avcl, LibLevelToLogLevel(level));
    if (!IsEmptyPiece(fmt, vl)) AppendPiece(entry, fmt, vl);
    MaskControlCharacters(entry.TextPtr(), strnlen(entry.TextPtr(), entry.TextCapacity()));
    if (!SplitAtLastLineFeed(entry, avcl, level)) {
      PendingLines().Push(std::move(entry));
      return;
    }
    DeliverFinished(std::move(entry));
  } catch (...) {
    // Out of memory: the piece is lost; the library must not see an exception.
  }
}

void ClearLibraryLogState() {
  TLockGuard lock(CallbackLock());
  PendingLines().Clear();
  LastLibraryEntry().Clear();
}
