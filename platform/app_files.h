#pragma once
// The running program's folder and file sizes. Any thread.

#include <cstdint>
#include <string>

#include "platform/export.h"

// Size in bytes of the file `name`; -1 when it does not exist, is a folder or
// cannot be looked up.
SUITE_API int64_t FileSizeOf(const std::string& name);

// Folder of the running program, with a trailing "/".
SUITE_API std::string AppPath();
