// SaveBitmapImage: bitmap -> scaler -> PNG or MJPEG encoder -> file.

#include "ffhelpers/image_writer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"
#include "binding/sw_scale_slots.h"
#include "ffhelpers/error_text.h"
#include "platform/locks.h"

namespace {

// The slot takes the address of a pointer and nulls it; here that is the by-value parameter, which
// is enough because unique_ptr is dropping its own copy.
struct TCodecContextDeleter {
  void operator()(AVCodecContext* context) const {
    if (slot::avcodec_free_context) slot::avcodec_free_context(&context);
  }
};
struct TFrameDeleter {
  void operator()(AVFrame* frame) const {
    if (slot::av_frame_free) slot::av_frame_free(&frame);
  }
};
struct TScalerDeleter {
  void operator()(SwsContext* context) const {
    if (slot::sws_freeContext) slot::sws_freeContext(context);
  }
};
// unique_ptr does not call its deleter for null, so a failed fopen never reaches fclose.
struct TFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// JPEG quality 1..100 to the encoder's quantiser scale 31..2.
int QuantiserScale(int quality) {
  // Multiplying before dividing keeps the integer scale usable: 100 gives 2, 90 gives 2 + 290 / 99
  // = 4, and 1 gives 2 + 29 = 31. The clamp keeps out-of-range input within 2..31.
  quality = std::clamp(quality, 1, 100);
  return 2 + (100 - quality) * 29 / 99;
}

}  // namespace

bool SaveBitmapImage(TBitmap& bitmap, const std::string& fileName, TImageFileFormat format,
                     int jpegQuality, std::string* error) {
  // One slot each from avcodec, avutil and swscale is tested before any of them is called.
  if (!slot::avcodec_find_encoder || !slot::av_frame_alloc || !slot::sws_getContext)
    return Fail(error, "The media libraries are not loaded.");
  const bool png = format == TImageFileFormat::ifPNG;
  const AVCodec* codec = slot::avcodec_find_encoder(png ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG);
  if (!codec) return Fail(error, std::string("No ") + (png ? "PNG" : "JPEG") + " encoder.");
  const AVPixelFormat target = png ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_YUVJ420P;

  // Held until the function returns, so the size and format checks and the later pixel read happen
  // under the same lock.
  TLockGuard canvas(bitmap.Canvas());
  const bool wide = bitmap.PixelFormat() == TPixelFormat::pf32bit;
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || !bitmap.Bits() ||
      (!wide && bitmap.PixelFormat() != TPixelFormat::pf24bit))
    return Fail(error, "The bitmap is empty or neither 24 nor 32 bits a pixel.");
  const int width = bitmap.Width();
  const int height = bitmap.Height();

  std::unique_ptr<AVCodecContext, TCodecContextDeleter> context(
      slot::avcodec_alloc_context3(codec));
  std::unique_ptr<AVFrame, TFrameDeleter> frame(slot::av_frame_alloc());
  if (!context || !frame) return Fail(error, "Out of memory.");
  context->width = width;
  context->height = height;
  context->pix_fmt = target;
  // The encoder needs a valid time base to open, although a single picture has no timing.
  context->time_base = AVRational{1, 25};
  if (!png) {
    context->color_range = AVCOL_RANGE_JPEG;
    // Selects a fixed quantiser, taken from global_quality in lambda units; quality 90 gives 4 *
    // FF_QP2LAMBDA. This must be set before the encoder is opened.
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = FF_QP2LAMBDA * QuantiserScale(jpegQuality);
  }
  if (const int ret = slot::avcodec_open2(context.get(), codec, nullptr); ret < 0)
    return Fail(error, ErrorText("Could not open the image encoder", ret));

  // Format and size must be set first, since av_frame_get_buffer derives the plane sizes from
  // them.
  frame->format = target;
  frame->width = width;
  frame->height = height;
  // With the fixed quantiser the encoder reads the quality from the frame, so it is repeated here.
  if (!png) frame->quality = context->global_quality;
  if (const int ret = slot::av_frame_get_buffer(frame.get(), 0); ret < 0)
    return Fail(error, ErrorText("Could not allocate the picture", ret));
  // Both sizes are equal, so only the pixel layout changes; neither target format has an alpha
  // plane.
  std::unique_ptr<SwsContext, TScalerDeleter> scaler(
      slot::sws_getContext(width, height, wide ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24, width, height,
                           target, SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!scaler) return Fail(error, "Could not convert the bitmap.");
  const uint8_t* source[4] = {bitmap.Bits(), nullptr, nullptr, nullptr};
  const int sourceStride[4] = {bitmap.Stride(), 0, 0, 0};
  slot::sws_scale(scaler.get(), source, sourceStride, 0, height, frame->data, frame->linesize);

  AVPacket packet{};
  int ret = slot::avcodec_send_frame(context.get(), frame.get());
  // The null frame marks the end of input, so an encoder that holds pictures back releases this
  // one before the packet is requested.
  if (ret >= 0) ret = slot::avcodec_send_frame(context.get(), nullptr);
  if (ret >= 0) ret = slot::avcodec_receive_packet(context.get(), &packet);
  if (ret < 0) return Fail(error, ErrorText("Could not encode the picture", ret));

  // Opened only after encoding has succeeded, so an encoding error does not truncate an existing
  // file.
  std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(fileName.c_str(), "wb"));
  const bool written =
      file && std::fwrite(packet.data, 1, static_cast<size_t>(packet.size), file.get()) ==
                  static_cast<size_t>(packet.size);
  slot::av_packet_unref(&packet);
  // Buffered data may fail to reach the disk only at fclose, so its result counts too. release()
  // keeps the deleter from closing the file a second time.
  if (!written || std::fclose(file.release()) != 0)
    return Fail(error, "Could not write \"" + fileName + "\".");
  return true;
}
