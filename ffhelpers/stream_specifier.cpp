/*
 * Forwards the match to avformat's slot and returns its result unchanged.
 */
#include "ffhelpers/stream_specifier.h"

#include "binding/av_format_slots.h"

int CheckStreamSpecifier(AVFormatContext* ctx, AVStream* stream, const char* spec) {
  return slot::avformat_match_stream_specifier(ctx, stream, spec);
}
