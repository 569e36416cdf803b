#pragma once
// Matching a stream against a stream specifier ("v", "a:1", "p:3:v", ...).
// Needs avformat bound. Any thread that may use ctx.

extern "C" {
#include <libavformat/avformat.h>
}

// 1 when stream matches spec, 0 when not, negative when spec is invalid. The
// grammar is the format library's (avformat_match_stream_specifier).
int CheckStreamSpecifier(AVFormatContext* ctx, AVStream* stream, const char* spec);
