// The C runtime's _snprintf/_vsnprintf with the Windows result convention,
// over the C library's vsnprintf:
// - output shorter than `count`: written with its terminator, result = length;
// - output exactly `count` long: `count` characters, no terminator,
//   result = count;
// - longer: the first `count` characters, no terminator, result negative.
// Nothing is ever written past buffer[count - 1].

#include <cstring>
#include <memory>

#include "binding/c_runtime_slots.h"

namespace legacy {

int _vsnprintf(char* buffer, size_t count, const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = ::vsnprintf(buffer, count, format, measure);
  va_end(measure);
  if (length < 0) return -1;
  const size_t needed = static_cast<size_t>(length);
  if (needed < count) return length;  // fitted, terminator included
  if (count > 0) {
    // vsnprintf put a terminator where the last character belongs: format
    // the whole text aside and copy the first `count` characters.
    std::unique_ptr<char[]> whole(new (std::nothrow) char[needed + 1]);
    if (!whole) return -1;
    va_list again;
    va_copy(again, args);
    ::vsnprintf(whole.get(), needed + 1, format, again);
    va_end(again);
    std::memcpy(buffer, whole.get(), count);
  }
  return needed == count ? length : -1;
}

int _snprintf(char* buffer, size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = _vsnprintf(buffer, count, format, args);
  va_end(args);
  return result;
}

}  // namespace legacy
