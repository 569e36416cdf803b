#include "memio/event_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/error.h>
}

#include "platform/lock.h"
#include "platform/main_thread.h"

TCustomEventStream::TCustomEventStream() : courier_(std::make_unique<TMainThreadCourier>()) {}

TCustomEventStream::~TCustomEventStream() {
  // courier_ is declared last and so destroyed first: it drains its queue while the slots still
  // exist. Closures still queued then find their slot empty and call no handler.
  Unregister();
  OnOpen = nullptr;
  OnClose = nullptr;
  OnRead = nullptr;
  OnWrite = nullptr;
  OnSeek = nullptr;
}

void* TCustomEventStream::Connection() const {
  TLockGuard hold(fields_lock_);
  return connection_;
}

std::string TCustomEventStream::PrivateData() const {
  TLockGuard hold(fields_lock_);
  return private_data_;
}

int32_t TCustomEventStream::Flags() const {
  TLockGuard hold(fields_lock_);
  return flags_;
}

bool TCustomEventStream::HandsOff() const {
  return TriggerEventInMainThread() && !IsMainThread() && MainThreadCallsEnabled();
}

bool TCustomEventStream::Raise(std::function<void()> call, TInterruptCheck interrupt) {
  if (!TriggerEventInMainThread()) {
    call();
    return true;
  }
  return courier_->Run(std::move(call), interrupt);
}

int32_t TCustomEventStream::OpenStream(void* connection, const std::string& privateData,
                                       int32_t flags) {
  {
    // Stored before the event, so a handler that asks Connection(), PrivateData() or Flags() gets
    // the values of this open. The block ends before Raise because those getters take the same
    // lock.
    TLockGuard hold(fields_lock_);
    connection_ = connection;
    private_data_ = privateData;
    flags_ = flags;
  }
  auto accepted = std::make_shared<bool>(true);
  const bool ran = Raise(
      [this, accepted, connection, privateData, flags] {
        if (auto handler = OnOpen.Get()) *accepted = handler(this, connection, privateData, flags);
      },
      CurrentInterruptCheck());
  // An interrupted wait counts as a refusal: the result is -1 even if the handler runs later and
  // accepts.
  const int32_t result = ran && *accepted ? 0 : -1;
  opened_.store(result == 0, std::memory_order_relaxed);
  return result;
}

void TCustomEventStream::CloseStream() {
  // The empty check rules out an abandoned close, whose handler would run after this method had
  // returned.
  if (OnClose.Assigned())
    Raise([this] { OnClose(this); }, TInterruptCheck{});
  opened_.store(false, std::memory_order_relaxed);
}

int TCustomEventStream::Read(void* buffer, int count) {
  if (count < 0 || (count > 0 && !buffer) || !OnRead.Assigned()) return -1;
  const TInterruptCheck interrupt = CurrentInterruptCheck();
  if (!HandsOff() || !interrupt.Assigned()) {
    // The caller waits for the handler: it may fill the buffer itself.
    auto result = std::make_shared<int>(-1);
    // The empty check keeps the wait unconditional even if the main-thread switch is turned on
    // after HandsOff() was asked, so the closure cannot outlive the caller's buffer.
    Raise(
        [this, result, buffer, count] {
          // The slot is fetched again when the closure runs: if OnRead was cleared since the test
          // above, the result stays -1.
          if (auto handler = OnRead.Get()) *result = handler(this, buffer, count);
        },
        TInterruptCheck{});
    return *result;
  }
  // The caller may give up: the handler fills a buffer of its own.
  struct TRead {
    std::vector<uint8_t> data;
    int result = -1;
  };
  auto read = std::make_shared<TRead>();
  read->data.resize(static_cast<size_t>(count));
  if (!Raise(
          [this, read, count] {
            if (auto handler = OnRead.Get()) read->result = handler(this, read->data.data(), count);
          },
          interrupt))
    return AVERROR_EXIT;
  if (read->result > 0)
    std::memcpy(buffer, read->data.data(), static_cast<size_t>(std::min(read->result, count)));
  return read->result;
}

int TCustomEventStream::Write(const void* buffer, int count) {
  if (count < 0 || (count > 0 && !buffer) || !OnWrite.Assigned()) return -1;
  const TInterruptCheck interrupt = CurrentInterruptCheck();
  auto result = std::make_shared<int>(-1);
  if (!HandsOff() || !interrupt.Assigned()) {
    Raise(
        [this, result, buffer, count] {
          if (auto handler = OnWrite.Get()) *result = handler(this, buffer, count);
        },
        TInterruptCheck{});
    return *result;
  }
  // The caller may give up: the handler reads a copy.
  auto copy = std::make_shared<std::vector<uint8_t>>(
      static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + count);
  if (!Raise(
          [this, result, copy, count] {
            if (auto handler = OnWrite.Get()) *result = handler(this, copy->data(), count);
          },
          interrupt))
    return AVERROR_EXIT;
  return *result;
}

int64_t TCustomEventStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (!OnSeek.Assigned()) return -1;
  auto result = std::make_shared<int64_t>(-1);
  // Offset and origin are captured by value and no caller memory is touched, so one path serves
  // both a full and an abandoned wait.
  if (!Raise(
          [this, result, offset, origin] {
            if (auto handler = OnSeek.Get()) *result = handler(this, offset, origin);
          },
          CurrentInterruptCheck()))
    return AVERROR_EXIT;
  return *result;
}
