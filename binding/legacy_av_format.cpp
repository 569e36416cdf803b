// Replacements for avformat entry points that FFmpeg 5.1 removed.

#include "binding/av_codec_slots.h"
#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"
#include "binding/legacy_private_symbol.h"

namespace {

// A function the bound avformat exports, to find its module by.
const void* FormatModuleAnchor() {
  return reinterpret_cast<const void*>(slot::avformat_alloc_context);
}

}  // namespace

namespace legacy {

// Registration: every format is registered at library start-up now, and a
// format can no longer be added from outside.
void av_register_all() {}
void av_register_input_format(AVInputFormat*) {}
void av_register_output_format(AVOutputFormat*) {}

void av_format_set_audio_codec(AVFormatContext* s, AVCodec* c) { s->audio_codec = c; }
void av_format_set_data_codec(AVFormatContext* s, AVCodec* c) { s->data_codec = c; }
void av_format_set_subtitle_codec(AVFormatContext* s, AVCodec* c) { s->subtitle_codec = c; }
void av_format_set_video_codec(AVFormatContext* s, AVCodec* c) { s->video_codec = c; }

// The old linked-list walks, over av_demuxer_iterate / av_muxer_iterate (not
// listed entry points, looked up in the bound module).
AVInputFormat* av_iformat_next(const AVInputFormat* f) {
  using Iterate = const AVInputFormat* (*)(void**);
  auto iterate = PrivateLibraryFunction<Iterate>(FormatModuleAnchor(), "av_demuxer_iterate");
  return NextInIteration(iterate, f);
}

AVOutputFormat* av_oformat_next(const AVOutputFormat* f) {
  using Iterate = const AVOutputFormat* (*)(void**);
  auto iterate = PrivateLibraryFunction<Iterate>(FormatModuleAnchor(), "av_muxer_iterate");
  return NextInIteration(iterate, f);
}

// The field is gone: no stream carries a recommended configuration.
const char* av_stream_get_recommended_encoder_configuration(const AVStream*) { return nullptr; }

// Runs pkt through the chain of old-style filters starting at bsfc. A filter
// output replaces the payload (reference counted); a filter without output
// for this packet leaves it empty and ends the chain.
int av_apply_bitstream_filters(AVCodecContext* codec, AVPacket* pkt,
                               AVBitStreamFilterContext* bsfc) {
  for (; bsfc; bsfc = bsfc->next) {
    uint8_t* output = nullptr;
    int outputSize = 0;
    const int result = slot::av_bitstream_filter_filter(bsfc, codec, nullptr, &output, &outputSize,
                                                        pkt->data, pkt->size,
                                                        pkt->flags & AV_PKT_FLAG_KEY);
    if (result < 0) return result;
    if (!output) {
      slot::av_buffer_unref(&pkt->buf);
      pkt->data = nullptr;
      pkt->size = 0;
      return 0;
    }
    AVBufferRef* buffer = slot::av_buffer_create(output, outputSize + AV_INPUT_BUFFER_PADDING_SIZE,
                                                 slot::av_buffer_default_free, nullptr, 0);
    if (!buffer) {
      slot::av_free(output);
      return AVERROR(ENOMEM);
    }
    slot::av_buffer_unref(&pkt->buf);
    pkt->buf = buffer;
    pkt->data = output;
    pkt->size = outputSize;
  }
  return 0;
}

}  // namespace legacy
