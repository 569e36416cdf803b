// The old bitstream-filter API (av_bitstream_filter_*) over the current
// av_bsf_* API. An AVBitStreamFilterContext carries a BitstreamFilterState in
// its priv_data; the AVBSFContext is set up on the first filter call, when the
// codec context and the filter arguments are known.
//
// Threads: a context is used by one thread at a time, as before.

#include <cerrno>
#include <cstring>
#include <new>

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"

namespace {

// Owned by its AVBitStreamFilterContext; freed by av_bitstream_filter_close.
struct BitstreamFilterState {
  AVBSFContext* context = nullptr;  // owned; av_bsf_free
  bool ready = false;
};

BitstreamFilterState* StateOf(AVBitStreamFilterContext* bsfc) {
  return static_cast<BitstreamFilterState*>(bsfc->priv_data);
}

// Allocates and initialises the filter for the stream `avctx` describes. A
// filter that gives the stream new extradata hands it to avctx, as the old
// filters did.
int Prepare(AVBitStreamFilterContext* bsfc, AVCodecContext* avctx, const char* args) {
  BitstreamFilterState* state = StateOf(bsfc);
  slot::av_bsf_free(&state->context);  // left over from a failed attempt
  int result = slot::av_bsf_alloc(bsfc->filter, &state->context);
  if (result < 0) return result;
  AVBSFContext* context = state->context;
  result = slot::avcodec_parameters_from_context(context->par_in, avctx);
  if (result < 0) return result;
  context->time_base_in = avctx->time_base;
  if (args && *args && bsfc->filter->priv_class) {
    result = slot::av_opt_set_from_string(context->priv_data, args, nullptr, "=", ":");
    if (result < 0) return result;
  }
  result = slot::av_bsf_init(context);
  if (result < 0) return result;

  const AVCodecParameters* out = context->par_out;
  if (out->extradata_size > 0 &&
      (out->extradata_size != avctx->extradata_size ||
       std::memcmp(out->extradata, avctx->extradata, out->extradata_size) != 0)) {
    auto* extradata = static_cast<uint8_t*>(
        slot::av_mallocz(out->extradata_size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!extradata) return AVERROR(ENOMEM);
    std::memcpy(extradata, out->extradata, out->extradata_size);
    slot::av_freep(&avctx->extradata);
    avctx->extradata = extradata;
    avctx->extradata_size = out->extradata_size;
  }
  state->ready = true;
  return 0;
}

}  // namespace

namespace legacy {

AVBitStreamFilterContext* av_bitstream_filter_init(const char* name) {
  const AVBitStreamFilter* filter = slot::av_bsf_get_by_name(name);
  if (!filter) return nullptr;
  auto* bsfc = new (std::nothrow) AVBitStreamFilterContext{};
  auto* state = new (std::nothrow) BitstreamFilterState{};
  if (!bsfc || !state) {
    delete bsfc;
    delete state;
    return nullptr;
  }
  bsfc->filter = filter;
  bsfc->priv_data = state;
  return bsfc;
}

// Filters one packet. Result 1: *poutbuf is a new buffer (padded, freed by
// the caller with av_free); 0: no output for this input (*poutbuf null);
// negative: error.
int av_bitstream_filter_filter(AVBitStreamFilterContext* bsfc, AVCodecContext* avctx,
                               const char* args, uint8_t** poutbuf, int* poutbuf_size,
                               const uint8_t* buf, int buf_size, int keyframe) {
  *poutbuf = nullptr;
  *poutbuf_size = 0;
  BitstreamFilterState* state = StateOf(bsfc);
  if (!state->ready) {
    const int prepared = Prepare(bsfc, avctx, args);
    if (prepared < 0) return prepared;
  }

  AVPacket packet;
  slot::av_init_packet(&packet);
  packet.data = const_cast<uint8_t*>(buf);
  packet.size = buf_size;
  if (keyframe) packet.flags |= AV_PKT_FLAG_KEY;
  int result = slot::av_bsf_send_packet(state->context, &packet);
  if (result < 0) return result;

  result = slot::av_bsf_receive_packet(state->context, &packet);
  if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
  if (result < 0) return result;

  auto* output = static_cast<uint8_t*>(slot::av_malloc(packet.size + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!output) {
    slot::av_packet_unref(&packet);
    return AVERROR(ENOMEM);
  }
  std::memcpy(output, packet.data, packet.size);
  std::memset(output + packet.size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  *poutbuf = output;
  *poutbuf_size = packet.size;
  slot::av_packet_unref(&packet);

  // The old API had room for one output per input: further output is dropped.
  while (slot::av_bsf_receive_packet(state->context, &packet) == 0) slot::av_packet_unref(&packet);
  return 1;
}

void av_bitstream_filter_close(AVBitStreamFilterContext* bsfc) {
  if (!bsfc) return;
  BitstreamFilterState* state = StateOf(bsfc);
  slot::av_bsf_free(&state->context);
  delete state;
  delete bsfc;
}

}  // namespace legacy
