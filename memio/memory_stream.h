#pragma once
// TMemoryStream: a stream over a byte buffer it owns. Writing past the end
// grows the buffer; seeking past the end is allowed (a later write fills the
// gap with zeros).
//
// Threads: one user at a time (see stream.h).

#include <cstdint>
#include <string>
#include <vector>

#include "memio/stream.h"

class SUITE_API TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  // A stream over `data`, at its start.
  explicit TMemoryStream(std::vector<uint8_t> data) : data_(std::move(data)) {}
  ~TMemoryStream() override;

  // Replaces the contents with the file's bytes and moves to the start;
  // false (contents unchanged) when the file cannot be read.
  bool LoadFromFile(const std::string& path);

  // The contents and the current position.
  const std::vector<uint8_t>& Data() const { return data_; }
  // @copydoc Data()
  int64_t Position() const { return position_; }

  int Read(void* buffer, int count) override;
  int Write(const void* buffer, int count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};
