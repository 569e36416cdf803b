#pragma once
// The data source of the memory-access demonstration: a file held whole in
// memory when it is small, read from disk otherwise.

#include <cstdint>
#include <memory>
#include <string>

#include "mediasuite/memory_access.h"

// Files below this size are loaded into memory.
inline constexpr int64_t kInMemoryLimit = 10 * 1024 * 1024;

// A stream over `file`: a TMemoryStream holding it whole below 10 MiB, a
// read-only TFileStream from 10 MiB on; nullptr when the file is missing,
// empty or unreadable.
std::unique_ptr<TStream> OpenSampleStream(const std::string& file);
