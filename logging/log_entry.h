#pragma once
// One log message on its way from a producer (the library's log callback or a
// component's Log call) to the output thread.
//
// An entry is a fixed-size record: texts shorter than the inline buffer need
// no heap memory. Moving an entry copies only the used part of its inline
// buffers; bytes after a text's terminator are unspecified. Entries move, they are never shared: a LongText block is
// owned by exactly one stored entry (a queue slot or the last library entry),
// and whoever removes an entry for good frees it (unique_ptr does).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "logging/log_time.h"
#include "platform/log_sink.h"

inline constexpr size_t kLogTextSize = 2048;
inline constexpr size_t kLogPrefixSize = 256;

struct TLogEntry {
  TDateTime Time = 0;            // when the entry was started (local)
  bool FromComponent = false;    // false: library output; true: a component's Log
  const void* Context = nullptr; // library context (avcl) or the sending component
  uint32_t ThreadID = 0;         // kernel id of the thread that started the entry
  TLogLevel Level = llQuiet;
  int32_t RepeatCount = 0;       // identical messages swallowed after this one
  std::unique_ptr<char[]> LongText;  // the text when it does not fit Text
  int32_t LongTextSize = 0;      // size of the LongText block in bytes
  char Text[kLogTextSize];       // inline text, NUL-terminated
  char Prefix[kLogPrefixSize];   // context prefix, NUL-terminated

  TLogEntry() { Text[0] = Prefix[0] = '\0'; }
  TLogEntry(TLogEntry&& other) noexcept { *this = std::move(other); }
  TLogEntry& operator=(TLogEntry&& other) noexcept;

  // The entry's text: LongText when set, otherwise Text.
  const char* TextPtr() const { return LongText ? LongText.get() : Text; }
  char* TextPtr() { return LongText ? LongText.get() : Text; }
  // Capacity of the buffer TextPtr points to.
  size_t TextCapacity() const { return LongText ? static_cast<size_t>(LongTextSize) : kLogTextSize; }
  // The text up to its terminator (or the end of its buffer).
  std::string_view TextView() const;
  // Back to an empty entry with zero fields, freeing LongText.
  void Clear();
  // A copy with its own LongText block.
  TLogEntry Copy() const;
};

// Clears `entry` and starts it on the calling thread, now: sets FromComponent,
// Context, ThreadID, Level and Time and builds Prefix. For a component entry
// `context` must be a TFFBaseComponent (or null).
void InitLogEntry(TLogEntry& entry, bool fromComponent, const void* context, TLogLevel level);

// Writes entry.Prefix from entry.Context (at most 255 characters, cut when
// longer; empty without a context):
// - library entries: "[parent-name @ ADDR] " when the context's class names a
//   parent log context, then "[item-name @ ADDR] ";
// - component entries: "[ClassName.Name] ".
// ADDR is the address in upper-case hexadecimal, at least 8 digits.
void BuildContextPrefix(TLogEntry& entry);
