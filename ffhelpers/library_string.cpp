/*
 * Copies strings into a fixed, zeroed buffer for the libraries, and library strings back into
 * std::string.
 */
#include "ffhelpers/library_string.h"

#include <cstring>

namespace {

char gBuffer[kLibraryStringBufferSize];

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

const char* ToLibraryString(const std::string& text) {
  std::size_t length = text.size();
  if (length > kLibraryStringBufferSize - 1) {
    // text[length] is the first byte dropped: a three-byte character starting at 2046 moves the
    // cut from 2047 to 2046.
    length = kLibraryStringBufferSize - 1;
    // Do not split a multi-byte character: back up to its lead byte.
    while (length > 0 && IsContinuationByte(text[length])) --length;
  }
  std::memset(gBuffer, 0, sizeof gBuffer);
  std::memcpy(gBuffer, text.data(), length);
  return gBuffer;
}

std::string FromLibraryString(const char* cstr) { return cstr ? std::string(cstr) : std::string(); }
