// Cancelling a pending open (see open_cancel.h).
//
// An open blocked in a library call ends through the interrupt callback
// (the abort flag and the cancelled I/O timer). A FIFO without a writer
// blocks in the system's open call, which sees no callback: the canceller
// opens the FIFO for writing without blocking and closes it again, which
// lets the reader's open return; the read that follows finds the end of
// the input and the callback ends the open phase.

#include "engine/open/open_cancel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/open/file_name_field.h"
#include "engine/open/input_opener.h"
#include "engine/open/video_state.h"
#include "platform/locks.h"
#include "platform/main_thread.h"

namespace {

// The local path a file name opens through the file protocol, or "".
std::string LocalPath(const std::string& fileName) {
  if (fileName.rfind("file:", 0) == 0) return fileName.substr(5);
  // Any other "scheme:" prefix names a protocol.
  const size_t colon = fileName.find(':');
  const size_t slash = fileName.find('/');
  if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) return "";
  return fileName;
}

// Gives a reader blocked in opening the FIFO at `path` a writer for a
// moment. Nothing happens when the path is not a FIFO or no reader waits
// yet (the caller repeats while it waits).
void WakeBlockedFifoOpen(const std::string& fileName) {
  const std::string path = LocalPath(fileName);
  struct stat info;
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode)) return;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
}

}  // namespace

void CancelPendingOpen(TInputOpener& opener) {
  std::string fifoCandidate;
  {
    TLockGuard guard(opener.OpeningLock());
    opener.CancelIOTimer();
    TVideoState* opening = opener.OpeningVideoState();
    if (!opening) return;
    opening->Control.AbortRequest.store(true, std::memory_order_relaxed);
    if (opening->OpenState.load(std::memory_order_acquire) == TOpenState::kPending)
      fifoCandidate = LoadFileName(opening->FileName, kFileNameUnits);
  }
  if (!fifoCandidate.empty()) WakeBlockedFifoOpen(fifoCandidate);
}

bool OpenPhasePending(TInputOpener& opener) {
  TLockGuard guard(opener.OpeningLock());
  TVideoState* opening = opener.OpeningVideoState();
  return opening && opening->OpenState.load(std::memory_order_acquire) == TOpenState::kPending;
}

void WaitForCancelledOpen(TInputOpener& opener) {
  WaitWhileServing(
      [&opener] {
        if (!OpenPhasePending(opener)) return true;
        CancelPendingOpen(opener);  // a FIFO reader may have reached its open only now
        return false;
      },
      kInfinite, 10, true);
}
