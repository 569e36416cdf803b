#pragma once
// The process-wide log file: its name, the LogToFile switch and the open file.
//
// Threads: the logger's property setters (under the logger's PropertiesLock)
// set the name and the switch and close the file; the output thread (or a
// pusher in synchronous mode) writes lines. lock_ guards path_ and fd_, so a
// close never overlaps a write. enabled_ is atomic: the delivery step turns
// it off after a failed write without taking lock_.

#include <atomic>
#include <mutex>
#include <string>
#include "platform/lock.h"

class TLogFile {
 public:
  std::string Path() const;
  void SetPath(const std::string& path);
  bool Enabled() const { return enabled_.load(); }
  void SetEnabled(bool enabled) { enabled_.store(enabled); }

  // True when the switch is on and a name is set.
  bool Wanted() const;

  // Appends line + CR LF. Opens the file first when it is not open: an
  // existing file is appended to, a missing one created. The file stays open.
  // Without a name nothing is written.
  // Throws std::runtime_error with the reason when it cannot open or write.
  void WriteLine(const std::string& line);
  void Close();
  bool IsOpen() const;

 private:
  mutable TLock lock_;
  std::string path_ SUITE_GUARDED_BY(lock_);
  int fd_ SUITE_GUARDED_BY(lock_) = -1;
  std::atomic<bool> enabled_{false};
};

// The process's log file.
TLogFile& ProcessLogFile();
