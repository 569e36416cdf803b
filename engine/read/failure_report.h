#pragma once
// TFailureReport: where a queue or a stage reports a failure the application
// is to learn about (LastErrorMessage and the log). The player's stage hosts
// (engine/player/stage_hosts.h) implement it; the queues of a video state
// report their creation failures to it.
//
// Threads: LogError may be called on any thread of the playback; it takes
// the player's settings lock briefly (a leaf lock) and calls nothing back.

#include <string>

class TFailureReport {
 public:
  // Logs `text` at llError; remember: also kept as LastErrorMessage.
  virtual void LogError(const std::string& text, bool remember) = 0;

 protected:
  ~TFailureReport() = default;
};

// report->LogError(text, remember), or with a nil report the text to the log
// only (llError).
void ReportFailure(TFailureReport* report, const std::string& text, bool remember);
