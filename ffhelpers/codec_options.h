#pragma once
// Which codec options of the player's option dictionary apply to a stream.
//
// Keys may carry a stream specifier after a colon ("threads:v", "b:a:1"):
// such a key only applies to matching streams, and is passed on without it.
// A key is passed on when the codec library's generic options know it (for
// the stream's media type and direction), when the codec's private options
// know it, or when no codec is known. A key that starts with the stream's
// type letter ("v", "a", "s") is also tried without that letter.
//
// Needs avutil, avcodec and avformat bound. Any thread that may use ctx.
// Ownership: every returned dictionary and array belongs to the caller.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

// The entries of opts that apply to stream of ctx, decoded (or, for an output
// context, encoded) with codec; codec nullptr means: look it up by codecId.
// Returns nullptr when none applies. Free the result with av_dict_free.
// Throws std::runtime_error("invalid stream specification") when a key's
// specifier is not valid; nothing is leaked then.
AVDictionary* FilterCodecOptions(const AVDictionary* opts, AVCodecID codecId,
                                 AVFormatContext* ctx, AVStream* stream, const AVCodec* codec);

// One FilterCodecOptions dictionary per stream of ctx, for
// avformat_find_stream_info, in an av_mallocz array of ctx->nb_streams
// entries. nullptr when ctx has no streams or the array cannot be allocated
// (logged through av_log). Free each entry with av_dict_free and the array
// with av_freep. Throws like FilterCodecOptions, after freeing what it built.
AVDictionary** FindStreamInfoOptions(AVFormatContext* ctx, const AVDictionary* codecOpts);
