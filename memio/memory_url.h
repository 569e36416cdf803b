#pragma once
// The parts of a memory URL: "memory:<handle>[:<private data>]".
//
// The text is trimmed at both ends; everything up to and including the
// first ":" is the scheme; the handle runs to the next ":" (or the end);
// everything after that second ":" is the private data, colons included
// (empty when there is no second ":").

#include <cstdint>
#include <string>

struct TMemoryURL {
  bool HandleValid = false;  // the handle text is a decimal integer
  int64_t Handle = 0;        // 0 unless HandleValid
  std::string PrivateData;
};

TMemoryURL ParseMemoryURL(const std::string& url);
