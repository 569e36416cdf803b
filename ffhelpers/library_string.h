#pragma once
// Text handed to and taken from the media libraries as C strings.
//
// Texts are UTF-8 std::strings in the suite and the libraries take UTF-8 file
// names, so no re-encoding happens. (Image-sequence file names, which would
// otherwise go to the libraries in the system's 8-bit code page, need no
// special case: that code page is UTF-8 on this platform.)
//
// Threads: ToLibraryString fills one process-wide buffer and is not safe for
// simultaneous use; its callers (opening inputs) run one at a time.

#include <cstddef>
#include <string>

constexpr std::size_t kLibraryStringBufferSize = 2048;

// Copies text into the process-wide buffer and returns it. The result is
// always terminated: text longer than kLibraryStringBufferSize - 1 bytes is
// cut at the last whole UTF-8 character that fits. Valid until the next call.
const char* ToLibraryString(const std::string& text);

// The text of a library C string; nullptr gives "".
std::string FromLibraryString(const char* cstr);
