#pragma once
// Shared pieces of the memory-stream tests: a fixture that loads the
// libraries and registers the memory protocol, and a connection object like
// the one the engine hands to the callbacks, with an interrupt switch.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "engine/open/memory_io_context.h"
#include "memio/memory_protocol.h"
#include "tests/engine/playback_fixture.h"

class MemoryProtocolTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    ASSERT_TRUE(RegisterMemoryProtocol(false));
  }
};

// "memory:<handle>:<privateData>"
inline std::string MemoryURL(int64_t handle, const std::string& privateData = "private data") {
  return "memory:" + std::to_string(handle) + ":" + privateData;
}

// A connection object with its record; Interrupt() makes every wait of an
// operation on it give up.
class TFakeConnection {
 public:
  TFakeConnection() {
    context_.PrivData = &record_;
    interrupt_.callback = &TFakeConnection::Check;
    interrupt_.opaque = this;
    context_.InterruptCallback = &interrupt_;
  }
  TFakeConnection(const TFakeConnection&) = delete;
  TFakeConnection& operator=(const TFakeConnection&) = delete;

  void* Get() { return &context_; }
  const TMemoryConnection& Record() const { return record_; }
  void Interrupt() { interrupted_.store(true); }

  int Open(const std::string& url, int flags) { return MemoryOpen(Get(), url.c_str(), flags); }

 private:
  static int Check(void* opaque) {
    return static_cast<TFakeConnection*>(opaque)->interrupted_.load() ? 1 : 0;
  }

  TMemoryConnection record_;
  TMemoryURLContext context_;
  AVIOInterruptCB interrupt_{};
  std::atomic<bool> interrupted_{false};
};
