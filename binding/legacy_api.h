#pragma once
// Signatures of entry points that the headers in use do not declare:
// functions removed from FFmpeg 5.1 (with the suite's replacements, which keep
// the old contract on top of the current API), the C runtime functions bound
// by name, and the exports of optional or header-less libraries.
//
// A function declared here and defined in a legacy_*.cpp file is the
// replacement that fills the slot when the library lacks the export; the slot
// types are taken from these declarations.

#include <cstdarg>
#include <cstdint>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}
#include <SDL2/SDL_video.h>

#include "binding/av_picture.h"

// Declared by SDL_syswm.h, which drags X11 macros along; kept out of the
// slot headers on purpose (include SDL_syswm.h where the record is filled).
struct SDL_SysWMinfo;


// The old bitstream-filter context, carried over the current bsf API.
struct AVBitStreamFilterContext {
  void* priv_data;
  const AVBitStreamFilter* filter;
  AVCodecParserContext* parser;
  AVBitStreamFilterContext* next;
  char* args;
};

// The codec library's lock operations (the lock manager still speaks them).
enum AVLockOp : int { AV_LOCK_CREATE = 0, AV_LOCK_OBTAIN, AV_LOCK_RELEASE, AV_LOCK_DESTROY };
using AVLockManagerCallback = int (*)(void** mutex, enum AVLockOp op);

// The five callbacks of the "memory" URL scheme; the connection comes first.
using MemoryOpenCallback = int (*)(void* connection, const char* url, int flags);
using MemoryReadCallback = int (*)(void* connection, unsigned char* buffer, int size);
using MemoryWriteCallback = int (*)(void* connection, const unsigned char* buffer, int size);
using MemorySeekCallback = int64_t (*)(void* connection, int64_t position, int whence);
using MemoryCloseCallback = int (*)(void* connection);

namespace legacy {

// avutil
int64_t av_frame_get_best_effort_timestamp(const AVFrame* frame);
int av_frame_get_channels(const AVFrame* frame);
int av_frame_get_decode_error_flags(const AVFrame* frame);
int64_t av_frame_get_pkt_duration(const AVFrame* frame);
int64_t av_frame_get_pkt_pos(const AVFrame* frame);

// avcodec
void av_bitstream_filter_close(AVBitStreamFilterContext* bsfc);
int av_bitstream_filter_filter(AVBitStreamFilterContext* bsfc, AVCodecContext* avctx,
                               const char* args, uint8_t** poutbuf, int* poutbuf_size,
                               const uint8_t* buf, int buf_size, int keyframe);
AVBitStreamFilterContext* av_bitstream_filter_init(const char* name);
const AVCodecDescriptor* av_codec_get_codec_descriptor(const AVCodecContext* avctx);
int av_codec_get_lowres(const AVCodecContext* avctx);
int av_codec_get_max_lowres(const AVCodec* codec);
void av_codec_set_chroma_intra_matrix(AVCodecContext* avctx, uint16_t* matrix);
void av_codec_set_lowres(AVCodecContext* avctx, int lowres);
void av_codec_set_pkt_timebase(AVCodecContext* avctx, AVRational timebase);
int av_copy_packet(AVPacket* dst, const AVPacket* src);
int av_copy_packet_side_data(AVPacket* dst, const AVPacket* src);
int av_lockmgr_register(AVLockManagerCallback callback);
void av_log_ask_for_sample(void* avc, const char* msg, ...);
int av_packet_split_side_data(AVPacket* pkt);
int av_parser_change(AVCodecParserContext* s, AVCodecContext* avctx, uint8_t** poutbuf,
                     int* poutbuf_size, const uint8_t* buf, int buf_size, int keyframe);
void av_picture_copy(AVPicture* dst, const AVPicture* src, enum AVPixelFormat pix_fmt,
                     int width, int height);
int avcodec_copy_context(AVCodecContext* dest, const AVCodecContext* src);
int avcodec_decode_audio4(AVCodecContext* avctx, AVFrame* frame, int* got_frame_ptr,
                          const AVPacket* avpkt);
int avcodec_decode_video2(AVCodecContext* avctx, AVFrame* picture, int* got_picture_ptr,
                          const AVPacket* avpkt);
int avcodec_encode_audio2(AVCodecContext* avctx, AVPacket* avpkt, const AVFrame* frame,
                          int* got_packet_ptr);
int avcodec_encode_video2(AVCodecContext* avctx, AVPacket* avpkt, const AVFrame* frame,
                          int* got_packet_ptr);
enum AVPixelFormat avcodec_find_best_pix_fmt_of_2(enum AVPixelFormat dst_pix_fmt1,
                                                  enum AVPixelFormat dst_pix_fmt2,
                                                  enum AVPixelFormat src_pix_fmt, int has_alpha,
                                                  int* loss_ptr);
int avcodec_get_context_defaults3(AVCodecContext* s, const AVCodec* codec);
void avcodec_register_all();
int avpicture_fill(AVPicture* picture, const uint8_t* ptr, enum AVPixelFormat pix_fmt, int width,
                   int height);
int avpicture_get_size(enum AVPixelFormat pix_fmt, int width, int height);

// avformat
int av_apply_bitstream_filters(AVCodecContext* codec, AVPacket* pkt,
                               AVBitStreamFilterContext* bsfc);
void av_format_set_audio_codec(AVFormatContext* s, AVCodec* c);
void av_format_set_data_codec(AVFormatContext* s, AVCodec* c);
void av_format_set_subtitle_codec(AVFormatContext* s, AVCodec* c);
void av_format_set_video_codec(AVFormatContext* s, AVCodec* c);
AVInputFormat* av_iformat_next(const AVInputFormat* f);
AVOutputFormat* av_oformat_next(const AVOutputFormat* f);
void av_register_all();
void av_register_input_format(AVInputFormat* format);
void av_register_output_format(AVOutputFormat* format);
const char* av_stream_get_recommended_encoder_configuration(const AVStream* s);
// Exported without a public declaration.
void avpriv_set_pts_info(AVStream* s, int pts_wrap_bits, unsigned int pts_num,
                         unsigned int pts_den);
enum AVCodecID ff_guess_image2_codec(const char* filename);  // optional, no replacement
void qivra_reset_memory_protocol_callback();
void qivra_set_memory_protocol_callback(MemoryOpenCallback open, MemoryReadCallback read,
                                        MemoryWriteCallback write, MemorySeekCallback seek,
                                        MemoryCloseCallback close);

// avfilter
const AVFilter* av_filter_next(const AVFilter* prev);
void avfilter_register_all();

// The C runtime, bound by name from libc. _snprintf and _vsnprintf are the
// suite's wrappers: negative when the output did not fit.
int atoi(const char* s);
int fclose(FILE* stream);
int ferror(FILE* stream);
FILE* fopen(const char* path, const char* mode);
int fprintf(FILE* stream, const char* format, ...);
size_t fread(void* ptr, size_t size, size_t count, FILE* stream);
int fseek(FILE* stream, long offset, int whence);
long ftell(FILE* stream);
size_t fwrite(const void* ptr, size_t size, size_t count, FILE* stream);
int _snprintf(char* buffer, size_t count, const char* format, ...);
int sscanf(const char* s, const char* format, ...);
char* strchr(const char* s, int c);
int strcmp(const char* a, const char* b);
size_t strcspn(const char* s, const char* reject);
int strncmp(const char* a, const char* b, size_t n);
char* strrchr(const char* s, int c);
char* strstr(const char* haystack, const char* needle);
double strtod(const char* s, char** end);
char* strtok(char* s, const char* delim);
long strtol(const char* s, char** end, int base);
int vsprintf(char* buffer, const char* format, va_list args);
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);

// SDL2
SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);

// libmfx (no header on this platform)
int MFXInit(int impl, void* version, void** session);

}  // namespace legacy
