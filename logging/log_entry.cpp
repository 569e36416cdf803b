/*
 * Implements moving, copying and resetting log entries and builds the prefix that names their
 * source. InitLogEntry clears the entry, fills the fields and calls BuildContextPrefix last,
 * because that reads Context and FromComponent. The flag decides how the untyped pointer is read,
 * as a component or as a library context, so the two must match.
 */
#include "logging/log_entry.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/base_component.h"
#include "platform/thread_id.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {
// Copies the text in `from` with its terminator (at most `size` bytes).
void CopyText(char* to, const char* from, size_t size) {
  const size_t length = strnlen(from, size - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}
}  // namespace

TLogEntry& TLogEntry::operator=(TLogEntry&& other) noexcept {
  // A self-move would otherwise set LongTextSize to 0 while the block stays, and run memcpy on
  // overlapping buffers.
  if (this == &other) return *this;
  Time = other.Time;
  FromComponent = other.FromComponent;
  Context = other.Context;
  ThreadID = other.ThreadID;
  Level = other.Level;
  RepeatCount = other.RepeatCount;
  LongText = std::move(other.LongText);
  LongTextSize = other.LongTextSize;
  // The block has left the source, whose TextPtr now falls back to its inline Text.
  other.LongTextSize = 0;
  CopyText(Text, other.Text, sizeof Text);
  CopyText(Prefix, other.Prefix, sizeof Prefix);
  return *this;
}

void TLogEntry::Clear() {
  Time = 0;
  FromComponent = false;
  Context = nullptr;
  ThreadID = 0;
  Level = llQuiet;
  RepeatCount = 0;
  LongText.reset();
  LongTextSize = 0;
  Text[0] = '\0';
  Prefix[0] = '\0';
}

std::string_view TLogEntry::TextView() const {
  const char* text = TextPtr();
  return std::string_view(text, strnlen(text, TextCapacity()));
}

TLogEntry TLogEntry::Copy() const {
  TLogEntry copy;
  copy.Time = Time;
  copy.FromComponent = FromComponent;
  copy.Context = Context;
  copy.ThreadID = ThreadID;
  copy.Level = Level;
  copy.RepeatCount = RepeatCount;
  if (LongText) {
    // Copies the whole block, not just the text, so LongTextSize is also the copy's true capacity.
    copy.LongText.reset(new char[LongTextSize]);
    std::memcpy(copy.LongText.get(), LongText.get(), LongTextSize);
    copy.LongTextSize = LongTextSize;
  }
  CopyText(copy.Text, Text, sizeof Text);
  CopyText(copy.Prefix, Prefix, sizeof Prefix);
  return copy;
}

void InitLogEntry(TLogEntry& entry, bool fromComponent, const void* context, TLogLevel level) {
  entry.Clear();
  entry.FromComponent = fromComponent;
  entry.Context = context;
  entry.ThreadID = static_cast<uint32_t>(CurrentThreadId());
  entry.Level = level;
  entry.Time = NowLocalDateTime();
  entry.RepeatCount = 0;
  BuildContextPrefix(entry);
}

namespace {

// Appends "[name @ ADDR] " to the prefix, cut at the prefix's capacity.
void AppendContext(TLogEntry& entry, const char* name, const void* address) {
  const size_t used = std::strlen(entry.Prefix);
  // With 255 characters in place only the terminator fits, so a further context is dropped.
  if (used >= kLogPrefixSize - 1) return;
  // snprintf cuts at the limit and always terminates.
  std::snprintf(entry.Prefix + used, kLogPrefixSize - used, "[%s @ %.8" PRIXPTR "] ",
                name ? name : "", reinterpret_cast<uintptr_t>(address));
}

// item_name is optional in an AVClass; without it the name shared by the whole class is used.
const char* ItemName(const AVClass* cls, void* object) {
  return cls->item_name ? cls->item_name(object) : cls->class_name;
}

void BuildLibraryPrefix(TLogEntry& entry) {
  void* context = const_cast<void*>(entry.Context);
  // A library context starts with a pointer to its AVClass; when that is null the prefix stays
  // empty.
  const AVClass* cls = *static_cast<const AVClass* const*>(context);
  if (!cls) return;
  // Byte offset, from the start of the context, of the field holding the parent pointer; 0 means
  // there is no such field.
  if (cls->parent_log_context_offset) {
    void* parent = *reinterpret_cast<void**>(static_cast<uint8_t*>(context) +
                                             cls->parent_log_context_offset);
    if (parent) {
      const AVClass* parentClass = *static_cast<const AVClass* const*>(parent);
      if (parentClass) AppendContext(entry, ItemName(parentClass, parent), parent);
    }
  }
  AppendContext(entry, ItemName(cls, context), context);
}

void BuildComponentPrefix(TLogEntry& entry) {
  const auto* component = static_cast<const TFFBaseComponent*>(entry.Context);
  // The string ClassName returns lives until the full expression ends, so its c_str stays valid
  // throughout snprintf.
  std::snprintf(entry.Prefix, kLogPrefixSize, "[%s.%s] ", component->ClassName().c_str(),
                component->Name().c_str());
}

}  // namespace

void BuildContextPrefix(TLogEntry& entry) {
  // Emptied first because AppendContext adds to whatever text it finds.
  entry.Prefix[0] = '\0';
  if (!entry.Context) return;
  if (entry.FromComponent)
    BuildComponentPrefix(entry);
  else
    BuildLibraryPrefix(entry);
}
