/*
 * Turns a byte count into short text, using the largest unit that the count exceeds.
 */
#include "platform/byte_size.h"

#include <cstdio>

// The comparisons are strict: 1024 prints "1024 Byte", while 1536 prints "1.50 KB". Zero and
// negative counts reach the last branch.
std::string FormatByteSize(int64_t size) {
  constexpr int64_t kKiB = 1024;
  constexpr int64_t kMiB = 1024 * kKiB;
  constexpr int64_t kGiB = 1024 * kMiB;
  char buffer[64];
  // snprintf takes its decimal separator from the current numeric locale.
  if (size > kGiB)
    std::snprintf(buffer, sizeof buffer, "%.2f GB", static_cast<double>(size) / kGiB);
  else if (size > kMiB)
    std::snprintf(buffer, sizeof buffer, "%.2f MB", static_cast<double>(size) / kMiB);
  else if (size > kKiB)
    std::snprintf(buffer, sizeof buffer, "%.2f KB", static_cast<double>(size) / kKiB);
  else
    std::snprintf(buffer, sizeof buffer, "%lld Byte", static_cast<long long>(size));
  return buffer;
}
