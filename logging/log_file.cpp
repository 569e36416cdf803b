/*
 * Keeps one append-only log file for the whole process, opened by the first line written rather
 * than when the name is set. WriteLine keeps using an open descriptor whatever the path says, so a
 * new name takes effect only once Close has run.
 */
#include "logging/log_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include "platform/lock.h"

TLogFile& ProcessLogFile() {
  // Never destroyed: the output thread may still write during shut-down.
  static TLogFile* file = new TLogFile;
  return *file;
}

std::string TLogFile::Path() const {
  TLockGuard lock(lock_);
  return path_;
}

void TLogFile::SetPath(const std::string& path) {
  TLockGuard lock(lock_);
  path_ = path;
}

bool TLogFile::Wanted() const {
  if (!Enabled()) return false;
  TLockGuard lock(lock_);
  return !path_.empty();
}

void TLogFile::WriteLine(const std::string& line) {
  TLockGuard lock(lock_);
  if (path_.empty()) return;
  if (fd_ < 0) {
    // O_APPEND: an existing file is appended to, and lines of another
    // process writing the same file never overwrite ours.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0)
      throw std::runtime_error("Cannot open log file \"" + path_ + "\". " +
                               std::strerror(errno));
  }
  const std::string record = line + "\r\n";
  size_t written = 0;
  // write may accept only part of the record: if it takes 5 of 12 bytes, the next pass sends the 7
  // left from offset 5. A call interrupted by a signal is repeated with the same range.
  while (written < record.size()) {
    const ssize_t n = ::write(fd_, record.data() + written, record.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("Cannot write log file \"" + path_ + "\". " +
                               std::strerror(errno));
    }
    written += static_cast<size_t>(n);
  }
}

void TLogFile::Close() {
  TLockGuard lock(lock_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool TLogFile::IsOpen() const {
  TLockGuard lock(lock_);
  return fd_ >= 0;
}
