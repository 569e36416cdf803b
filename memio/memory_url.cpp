/*
 * Splits a memory URL at its first two colons and converts the piece between them to a stream
 * handle, reporting a bad handle through a flag rather than an error.
 */
#include "memio/memory_url.h"

#include <charconv>

namespace {

constexpr const char* kBlanks = " \t\r\n\v\f";

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

TMemoryURL ParseMemoryURL(const std::string& url) {
  TMemoryURL parsed;
  std::string rest = Trimmed(url);
  // With no colon nothing is erased, so a bare "12" still parses as handle 12.
  if (const size_t scheme = rest.find(':'); scheme != std::string::npos) rest.erase(0, scheme + 1);

  std::string handleText = rest;
  if (const size_t colon = rest.find(':'); colon != std::string::npos) {
    handleText = rest.substr(0, colon);
    parsed.PrivateData = rest.substr(colon + 1);
  }

  handleText = Trimmed(handleText);
  int64_t handle = 0;
  const char* first = handleText.data();
  const char* last = first + handleText.size();
  const auto [end, error] = std::from_chars(first, last, handle);
  // The end check rejects trailing text such as "12x"; from_chars itself refuses a leading "+" and
  // reports overflow as an error.
  if (first != last && error == std::errc() && end == last) {
    parsed.HandleValid = true;
    parsed.Handle = handle;
  }
  return parsed;
}
