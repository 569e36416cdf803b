#pragma once
// Test support: collects the lines a logger's OnLog receives, and waits for
// them without fixed sleeps (a marker message is logged after the lines under
// test; the output delivers entries in arrival order).

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "logging/logger.h"
#include "platform/main_thread.h"

// The part of a line after "hh:nn:ss.zzz [TTTTTTTT] " (or "]* ").
inline std::string AfterThreadId(const std::string& line) {
  size_t at = line.find(']');
  if (at == std::string::npos) return line;
  ++at;
  if (at < line.size() && line[at] == '*') ++at;
  return line.substr(at + 1);
}

struct TLoggedLine {
  const TFFBaseComponent* Sender;
  int ThreadId;
  TLogLevel Level;
  std::string Message;
  bool OnMainThread;
};

class TLogCollector {
 public:
  // The OnLog handler; it keeps the collected lines alive on its own.
  TLogEvent Handler() const {
    auto state = state_;
    return [state](const TFFBaseComponent* sender, int threadId, TLogLevel level,
                   const std::string& message) {
      std::lock_guard<std::mutex> lock(state->lock);
      state->lines.push_back({sender, threadId, level, message, IsMainThread()});
    };
  }

  // The lines collected so far, without waiting.
  std::vector<std::string> Tails() const {
    std::lock_guard<std::mutex> lock(state_->lock);
    std::vector<std::string> tails;
    for (const TLoggedLine& line : state_->lines) tails.push_back(AfterThreadId(line.Message));
    return tails;
  }

  // Logs a marker through `logger` and waits until it has been delivered
  // (serving main-thread calls meanwhile). Returns the lines that came before
  // it and forgets them.
  std::vector<TLoggedLine> Flush(TFFLogger& logger) {
    const std::string marker = "collector marker " + std::to_string(++serial_);
    logger.Log(nullptr, llPanic, marker);
    auto state = state_;
    auto markerIndex = [&]() -> long {
      std::lock_guard<std::mutex> lock(state->lock);
      for (size_t i = 0; i < state->lines.size(); ++i) {
        const std::string& text = state->lines[i].Message;
        if (text.size() >= marker.size() &&
            text.compare(text.size() - marker.size(), marker.size(), marker) == 0)
          return static_cast<long>(i);
      }
      return -1;
    };
    // The limit only keeps a broken build from hanging the test run.
    EXPECT_TRUE(WaitWhileServing([&] { return markerIndex() >= 0; }, 20000))
        << "the marker line never arrived";
    const long index = markerIndex();
    std::lock_guard<std::mutex> lock(state->lock);
    if (index < 0) return std::move(state->lines);
    std::vector<TLoggedLine> before(state->lines.begin(), state->lines.begin() + index);
    state->lines.erase(state->lines.begin(), state->lines.begin() + index + 1);
    return before;
  }

 private:
  struct State {
    std::mutex lock;
    std::vector<TLoggedLine> lines;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  int serial_ = 0;
};

inline std::vector<std::string> TailsOf(const std::vector<TLoggedLine>& lines) {
  std::vector<std::string> tails;
  for (const TLoggedLine& line : lines) tails.push_back(AfterThreadId(line.Message));
  return tails;
}
