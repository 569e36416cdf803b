/*
 * Converts names between UTF-8 and a fixed array of UTF-16 units without losing bytes that are not
 * valid UTF-8. StoreFileName decodes one sequence at a time and gives each undecodable byte a unit
 * of its own; LoadFileName reverses both forms. The round trip relies on DecodeUtf8 rejecting
 * encoded surrogates, so that a lone low surrogate written by StoreFileName can only stand for an
 * escaped byte.
 */
#include "engine/open/file_name_field.h"

#include <cstdint>
#include <vector>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // + the byte (0x80..0xFF)

// Length of the valid UTF-8 sequence at text[i] and its code point; 0 when
// the bytes there are not one (overlong, surrogate, beyond U+10FFFF, cut).
std::size_t DecodeUtf8(const std::string& text, std::size_t i, char32_t& point) {
  const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  if (lead < 0x80) {
    point = lead;
    return 1;
  }
  std::size_t length;
  char32_t min;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, point = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, point = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, point = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    point = (point << 6) | (byte(i + k) & 0x3F);
  }
  // The min test catches overlong forms: C0 AF gives 0x2F, below 0x80, so both bytes are escaped
  // singly instead of coming back as a one-byte slash.
  if (point < min || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

void AppendUtf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

}  // namespace

bool StoreFileName(char16_t* field, std::size_t capacity, const std::string& name) {
  std::vector<char16_t> units;
  // No sequence yields more units than it has bytes, so this reserve suffices.
  units.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    char32_t point = 0;
    const std::size_t length = DecodeUtf8(name, i, point);
    if (length == 0) {
      // Byte 0xFF becomes 0xDCFF. Only this byte is consumed, so decoding resumes at the very next
      // one.
      units.push_back(static_cast<char16_t>(kEscapeBase + static_cast<uint8_t>(name[i])));
      ++i;
      continue;
    }
    if (point >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
      point -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(point));
    }
    i += length;
  }
  if (units.size() > capacity) return false;
  std::size_t k = 0;
  for (; k < units.size(); ++k) field[k] = units[k];
  if (k < capacity) field[k] = 0;
  return true;
}

std::string LoadFileName(const char16_t* field, std::size_t capacity) {
  std::string out;
  for (std::size_t k = 0; k < capacity && field[k] != 0; ++k) {
    const char16_t unit = field[k];
    // Pairs are tested first because their low half may lie in 0xDC80..0xDCFF and would otherwise
    // be taken for an escaped byte.
    if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < capacity && field[k + 1] >= 0xDC00 &&
        field[k + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (field[k + 1] - 0xDC00));
      ++k;
    } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
      out += static_cast<char>(unit - kEscapeBase);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}
