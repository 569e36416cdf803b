#pragma once
// TLogCapture: collects the lines logged while it exists, delivered
// synchronously on the logging thread, for tests that check what was
// reported.

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "logging/log_output.h"
#include "logging/logger.h"

class TLogCapture {
 public:
  TLogCapture() : logger_(std::make_unique<TFFLogger>()) {
    logger_->SetTriggerEventInMainThread(false);
    SetSyncLogOutput(true);
    auto state = state_;
    logger_->OnLog = [state](const TFFBaseComponent*, int, TLogLevel level, const std::string& line) {
      std::lock_guard<std::mutex> guard(state->lock);
      state->lines.push_back({level, line});
    };
  }
  ~TLogCapture() {
    SetSyncLogOutput(false);
    logger_.reset();
  }
  // How many lines containing `text` were logged at `level`.
  int Count(TLogLevel level, const std::string& text) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    int count = 0;
    for (const auto& line : state_->lines)
      if (line.first == level && line.second.find(text) != std::string::npos) ++count;
    return count;
  }
  // Whether a line containing `text` was logged at `level`.
  bool Contains(TLogLevel level, const std::string& text) const { return Count(level, text) > 0; }
  // The levels of the lines containing `text`, in logging order.
  std::vector<TLogLevel> LevelsOf(const std::string& text) const {
    std::lock_guard<std::mutex> guard(state_->lock);
    std::vector<TLogLevel> levels;
    for (const auto& line : state_->lines)
      if (line.second.find(text) != std::string::npos) levels.push_back(line.first);
    return levels;
  }

 private:
  struct TState {
    std::mutex lock;
    std::vector<std::pair<TLogLevel, std::string>> lines;  // guarded by lock
  };
  std::shared_ptr<TState> state_ = std::make_shared<TState>();
  std::unique_ptr<TFFLogger> logger_;
};
