#pragma once
// TFileStream: a stream over a file it opens and closes itself.
//
// Threads: one user at a time (see stream.h).

#include <cstdint>
#include <string>

#include "memio/stream.h"

class SUITE_API TFileStream : public TStream {
 public:
  // How the file is opened: for reading, for writing, for both, or created
  // (emptied) for writing.
  enum TMode { fmOpenRead, fmOpenWrite, fmOpenReadWrite, fmCreate };

  // Opens path; IsOpen tells whether that worked (every operation of a
  // stream that is not open fails with -1).
  TFileStream(const std::string& path, TMode mode);
  ~TFileStream() override;

  // Whether the constructor opened the file.
  bool IsOpen() const { return fd_ >= 0; }

  int Read(void* buffer, int count) override;
  int Write(const void* buffer, int count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

 private:
  int fd_ = -1;
};
