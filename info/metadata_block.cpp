/*
 * Turns a metadata dictionary into aligned report lines. AppendMetadataBlock walks the entries and
 * AppendEntry splits each value at control characters, starting another line at each line feed.
 */
#include "info/metadata_block.h"

#include <cstring>

#include "binding/av_util_slots.h"
#include "binding/c_runtime_slots.h"

namespace {

constexpr const char* kLanguageKey = "language";

bool IsLanguageKey(const char* key) { return std::strcmp(key, kLanguageKey) == 0; }

// indent + "  " + key in 16 columns + ": "
std::string EntryLineStart(const std::string& indent, const char* key) {
  std::string line = indent + "  " + key;
  const size_t keyLength = std::strlen(key);
  // Pads "title" with 11 blanks; a key of 16 bytes or more is kept whole and pushes the colon to
  // the right.
  if (keyLength < 16) line.append(16 - keyLength, ' ');
  return line + ": ";
}

void AppendEntry(std::vector<std::string>& lines, const AVDictionaryEntry* entry,
                 const std::string& indent) {
  std::string line = EntryLineStart(indent, entry->key);
  const char* p = entry->value;
  while (*p) {
    const size_t length = slot::strcspn(p, "\x8\xa\xb\xc\xd");
    char segment[256];
    // av_strlcpy's size includes the terminator, so length + 1 stops the copy right before the
    // control character.
    slot::av_strlcpy(segment, p, length + 1 < sizeof segment ? length + 1 : sizeof segment);
    line += segment;
    // Advances by the full length, so what did not fit into segment is skipped rather than
    // continued.
    p += length;
    if (*p == '\r') line += ' ';
    if (*p == '\n') {
      lines.push_back(std::move(line));
      line = EntryLineStart(indent, "");
    }
    // Steps over the control character, but not past the terminator that ends the loop.
    if (*p) ++p;
  }
  lines.push_back(std::move(line));
}

}  // namespace

void AppendMetadataBlock(std::vector<std::string>& lines, const AVDictionary* dict,
                         const std::string& indent) {
  if (!dict) return;
  const AVDictionaryEntry* first = slot::av_dict_get(dict, "", nullptr, AV_DICT_IGNORE_SUFFIX);
  if (first && IsLanguageKey(first->key) &&
      !slot::av_dict_get(dict, "", first, AV_DICT_IGNORE_SUFFIX))
    return;
  lines.push_back(indent + "Metadata:");
  // Handing the previous entry back to av_dict_get moves on to the next match.
  for (const AVDictionaryEntry* entry = first; entry;
       entry = slot::av_dict_get(dict, "", entry, AV_DICT_IGNORE_SUFFIX)) {
    if (!IsLanguageKey(entry->key)) AppendEntry(lines, entry, indent);
  }
}
