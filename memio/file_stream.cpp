/*
 * Presents a POSIX file descriptor as a stream: the constructor opens it, the destructor closes
 * it, and the operations pass to the matching system calls. The descriptor doubles as the open
 * state, so after a failed open it is negative and each operation answers -1.
 */
#include "memio/file_stream.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

int OpenFlags(TFileStream::TMode mode) {
  switch (mode) {
    case TFileStream::fmOpenRead: return O_RDONLY;
    case TFileStream::fmOpenWrite: return O_WRONLY;
    case TFileStream::fmOpenReadWrite: return O_RDWR;
    case TFileStream::fmCreate: return O_RDWR | O_CREAT | O_TRUNC;
  }
  return O_RDONLY;
}

}  // namespace

// O_CLOEXEC keeps the descriptor from passing to programs started with exec. The mode 0644,
// reduced by the umask, matters only when fmCreate makes a new file.
TFileStream::TFileStream(const std::string& path, TMode mode)
    : fd_(::open(path.c_str(), OpenFlags(mode) | O_CLOEXEC, 0644)) {}

TFileStream::~TFileStream() {
  Unregister();
  if (fd_ >= 0) ::close(fd_);
}

int TFileStream::Read(void* buffer, int count) {
  if (fd_ < 0 || count < 0) return -1;
  ssize_t n;
  // A signal that arrives before any byte is read gives EINTR, and the call is repeated. A short
  // count is returned as it is.
  do n = ::read(fd_, buffer, static_cast<size_t>(count));
  while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : static_cast<int>(n);
}

int TFileStream::Write(const void* buffer, int count) {
  if (fd_ < 0 || count < 0) return -1;
  ssize_t n;
  do n = ::write(fd_, buffer, static_cast<size_t>(count));
  while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : static_cast<int>(n);
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (fd_ < 0) return -1;
  int whence = SEEK_SET;
  switch (origin) {
    case soBeginning: whence = SEEK_SET; break;
    case soCurrent: whence = SEEK_CUR; break;
    case soEnd: whence = SEEK_END; break;
    default: return -1;
  }
  const off_t position = ::lseek(fd_, static_cast<off_t>(offset), whence);
  return position < 0 ? -1 : static_cast<int64_t>(position);
}
