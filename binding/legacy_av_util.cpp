// Replacements for the avutil frame accessors that FFmpeg 5.1 removed: they
// read the AVFrame fields the accessors used to return.

#include "binding/av_util_slots.h"

namespace legacy {

int64_t av_frame_get_best_effort_timestamp(const AVFrame* frame) {
  return frame->best_effort_timestamp;
}

int av_frame_get_channels(const AVFrame* frame) { return frame->ch_layout.nb_channels; }

int av_frame_get_decode_error_flags(const AVFrame* frame) { return frame->decode_error_flags; }

int64_t av_frame_get_pkt_duration(const AVFrame* frame) { return frame->pkt_duration; }

int64_t av_frame_get_pkt_pos(const AVFrame* frame) { return frame->pkt_pos; }

}  // namespace legacy
