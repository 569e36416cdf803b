// Replacements for avcodec entry points that FFmpeg 5.1 removed: field
// accessors, the old picture helpers, packet copies, context set-up and the
// registration calls. The one-call decode/encode functions live in
// legacy_av_codec_coding.cpp, the old bitstream-filter API in
// legacy_av_codec_bsf.cpp.

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"
#include "binding/legacy_lock_registration.h"
#include "binding/legacy_private_symbol.h"

namespace {

std::atomic<AVLockManagerCallback> registeredLockManager{nullptr};

}  // namespace

AVLockManagerCallback RegisteredLockManager() { return registeredLockManager.load(); }

namespace legacy {

// Registration: every codec is registered at library start-up now.
void avcodec_register_all() {}

// FFmpeg 5.1 locks internally and never calls a lock manager: keep the
// callback for whoever asks, and succeed.
int av_lockmgr_register(AVLockManagerCallback callback) {
  registeredLockManager.store(callback);
  return 0;
}

const AVCodecDescriptor* av_codec_get_codec_descriptor(const AVCodecContext* avctx) {
  return slot::avcodec_descriptor_get(avctx->codec_id);
}

int av_codec_get_lowres(const AVCodecContext* avctx) { return avctx->lowres; }

void av_codec_set_lowres(AVCodecContext* avctx, int lowres) { avctx->lowres = lowres; }

int av_codec_get_max_lowres(const AVCodec* codec) { return codec->max_lowres; }

void av_codec_set_pkt_timebase(AVCodecContext* avctx, AVRational timebase) {
  avctx->pkt_timebase = timebase;
}

void av_codec_set_chroma_intra_matrix(AVCodecContext* avctx, uint16_t* matrix) {
  avctx->chroma_intra_matrix = matrix;
}

// The old picture helpers: a picture is a packed image (alignment 1).
int avpicture_get_size(enum AVPixelFormat pix_fmt, int width, int height) {
  return slot::av_image_get_buffer_size(pix_fmt, width, height, 1);
}

int avpicture_fill(AVPicture* picture, const uint8_t* ptr, enum AVPixelFormat pix_fmt, int width,
                   int height) {
  // av_image_fill_arrays is exported by avutil but is not a listed entry
  // point; it knows every plane layout (palettes included).
  using FillArrays = int (*)(uint8_t*[4], int[4], const uint8_t*, enum AVPixelFormat, int, int,
                             int);
  auto fill = PrivateLibraryFunction<FillArrays>(reinterpret_cast<const void*>(slot::av_malloc),
                                                 "av_image_fill_arrays");
  if (!fill) return AVERROR(ENOSYS);
  return fill(picture->data, picture->linesize, ptr, pix_fmt, width, height, 1);
}

void av_picture_copy(AVPicture* dst, const AVPicture* src, enum AVPixelFormat pix_fmt, int width,
                     int height) {
  slot::av_image_copy(dst->data, dst->linesize, const_cast<const uint8_t**>(src->data),
                      src->linesize, pix_fmt, width, height);
}

enum AVPixelFormat avcodec_find_best_pix_fmt_of_2(enum AVPixelFormat dst_pix_fmt1,
                                                  enum AVPixelFormat dst_pix_fmt2,
                                                  enum AVPixelFormat src_pix_fmt, int has_alpha,
                                                  int* loss_ptr) {
  // The same function now lives in avutil (not a listed entry point).
  using BestOf2 = enum AVPixelFormat (*)(enum AVPixelFormat, enum AVPixelFormat,
                                         enum AVPixelFormat, int, int*);
  auto best = PrivateLibraryFunction<BestOf2>(reinterpret_cast<const void*>(slot::av_malloc),
                                              "av_find_best_pix_fmt_of_2");
  if (!best) return dst_pix_fmt1 != AV_PIX_FMT_NONE ? dst_pix_fmt1 : dst_pix_fmt2;
  return best(dst_pix_fmt1, dst_pix_fmt2, src_pix_fmt, has_alpha, loss_ptr);
}

// Packets: av_packet_ref has the old copy's contract (dst need not be clean;
// data becomes reference counted).
int av_copy_packet(AVPacket* dst, const AVPacket* src) { return slot::av_packet_ref(dst, src); }

// Gives dst its own copy of src's side data. As before, dst's side-data array
// is taken to be a shallow copy of src's (or nothing) and is not freed; dst may
// be src itself.
int av_copy_packet_side_data(AVPacket* dst, const AVPacket* src) {
  if (src->side_data_elems <= 0) return 0;
  const std::vector<AVPacketSideData> source(src->side_data, src->side_data + src->side_data_elems);
  dst->side_data = nullptr;
  dst->side_data_elems = 0;
  for (const AVPacketSideData& item : source) {
    uint8_t* data = slot::av_packet_new_side_data(dst, item.type, item.size);
    if (!data) {
      slot::av_packet_unref(dst);
      return AVERROR(ENOMEM);
    }
    std::memcpy(data, item.data, item.size);
  }
  return 0;
}

// Side data is never merged into the payload any more: nothing to split.
int av_packet_split_side_data(AVPacket*) { return 0; }

// Without header-changing flags the old function handed the input on as is.
int av_parser_change(AVCodecParserContext*, AVCodecContext*, uint8_t** poutbuf, int* poutbuf_size,
                     const uint8_t* buf, int buf_size, int) {
  *poutbuf = const_cast<uint8_t*>(buf);
  *poutbuf_size = buf_size;
  return 0;
}

void av_log_ask_for_sample(void* avc, const char* msg, ...) {
  if (!msg) return;
  char text[1024];
  va_list args;
  va_start(args, msg);
  std::vsnprintf(text, sizeof text, msg, args);
  va_end(args);
  slot::av_log(avc, AV_LOG_WARNING, "%s", text);
}

// Copies the stream parameters (dimensions, formats, extradata, ...) and the
// time bases of src into dest, which must not be open.
int avcodec_copy_context(AVCodecContext* dest, const AVCodecContext* src) {
  if (dest->internal) return AVERROR(EINVAL);  // opened: only avcodec_open2 sets it
  AVCodecParameters* parameters = slot::avcodec_parameters_alloc();
  if (!parameters) return AVERROR(ENOMEM);
  int result = slot::avcodec_parameters_from_context(parameters, src);
  if (result >= 0) result = slot::avcodec_parameters_to_context(dest, parameters);
  slot::avcodec_parameters_free(&parameters);
  if (result < 0) return result;
  dest->time_base = src->time_base;
  dest->pkt_timebase = src->pkt_timebase;
  dest->framerate = src->framerate;
  dest->ticks_per_frame = src->ticks_per_frame;
  return 0;
}

// Resets `s` to the defaults of `codec`, private options included. As before,
// whatever `s` held is overwritten, not freed. The defaults come from a
// context the library sets up; its members move into `s` and only the
// shell is freed (no member points back at its own context).
int avcodec_get_context_defaults3(AVCodecContext* s, const AVCodec* codec) {
  AVCodecContext* defaults = slot::avcodec_alloc_context3(codec);
  if (!defaults) return AVERROR(ENOMEM);
  std::memcpy(static_cast<void*>(s), defaults, sizeof(AVCodecContext));
  slot::av_free(defaults);
  return 0;
}

}  // namespace legacy
