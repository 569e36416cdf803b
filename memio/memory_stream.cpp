/*
 * Serves reads, writes and seeks from a byte vector with one shared position. The position may lie
 * beyond the end but not below zero, which the unsigned casts in Write rely on.
 */
#include "memio/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

TMemoryStream::~TMemoryStream() { Unregister(); }

bool TMemoryStream::LoadFromFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  // Filled apart from data_, so a failed read leaves the old contents and position in place.
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
  if (file.bad()) return false;
  data_ = std::move(data);
  position_ = 0;
  return true;
}

int TMemoryStream::Read(void* buffer, int count) {
  if (count < 0 || (count > 0 && !buffer)) return -1;
  const int64_t size = static_cast<int64_t>(data_.size());
  // Also catches a position beyond the end, where the difference below would be negative.
  if (position_ >= size) return 0;
  const int n = static_cast<int>(std::min<int64_t>(count, size - position_));
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int TMemoryStream::Write(const void* buffer, int count) {
  if (count < 0 || (count > 0 && !buffer)) return -1;
  // Leaving here keeps an empty write after a seek past the end from growing the buffer.
  if (count == 0) return 0;
  const size_t end = static_cast<size_t>(position_) + static_cast<size_t>(count);
  if (end > data_.size()) data_.resize(end);
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = static_cast<int64_t>(end);
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  switch (origin) {
    case soBeginning: base = 0; break;
    case soCurrent: base = position_; break;
    case soEnd: base = static_cast<int64_t>(data_.size()); break;
    default: return -1;
  }
  // The first test prevents signed overflow before the sum is formed. With base 10, offset -11 is
  // refused and -10 moves to 0.
  if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return -1;
  position_ = base + offset;
  return position_;
}
