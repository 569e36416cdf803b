#pragma once
// Size of an opened input. Needs avformat bound; any thread that may read
// the context.

#include <cstdint>

struct AVFormatContext;

// 0 for formats without a file (AVFMT_NOFILE); otherwise the I/O context's
// size, a negative (unknown) size counting as 0. A size of 0 is replaced by
// the size of the file the context's URL names, when that file exists.
int64_t InputSizeOf(const AVFormatContext* ctx);
