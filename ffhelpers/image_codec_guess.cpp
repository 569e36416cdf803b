/*
 * Maps a file name to an image codec. The lookup first goes to avformat's own guesser if its slot
 * is bound, and otherwise takes the text after the last dot and scans a constant table from the
 * top. ImageExtensionTable exposes that same table as a view, so nothing is copied or allocated.
 */
#include "ffhelpers/image_codec_guess.h"

#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"
#include "binding/c_runtime_slots.h"

namespace {

// Row order matters because the scan stops at the first match: "pic" gives QDRAW, and swapping its
// two rows would change the result to PICTOR.
constexpr TImageExtension kImageExtensions[] = {
    {"jpeg", AV_CODEC_ID_MJPEG},      {"jpg", AV_CODEC_ID_MJPEG},
    {"jps", AV_CODEC_ID_MJPEG},       {"mpo", AV_CODEC_ID_MJPEG},
    {"ljpg", AV_CODEC_ID_LJPEG},      {"jls", AV_CODEC_ID_JPEGLS},
    {"png", AV_CODEC_ID_PNG},         {"pns", AV_CODEC_ID_PNG},
    {"mng", AV_CODEC_ID_PNG},         {"ppm", AV_CODEC_ID_PPM},
    {"pnm", AV_CODEC_ID_PPM},         {"pgm", AV_CODEC_ID_PGM},
    {"pgmyuv", AV_CODEC_ID_PGMYUV},   {"pbm", AV_CODEC_ID_PBM},
    {"pam", AV_CODEC_ID_PAM},         {"pix", AV_CODEC_ID_ALIAS_PIX},
    {"dds", AV_CODEC_ID_DDS},         {"mpg1-img", AV_CODEC_ID_MPEG1VIDEO},
    {"mpg2-img", AV_CODEC_ID_MPEG2VIDEO}, {"mpg4-img", AV_CODEC_ID_MPEG4},
    {"ffv1-img", AV_CODEC_ID_FFV1},   {"y", AV_CODEC_ID_RAWVIDEO},
    {"raw", AV_CODEC_ID_RAWVIDEO},    {"bmp", AV_CODEC_ID_BMP},
    {"tga", AV_CODEC_ID_TARGA},       {"tiff", AV_CODEC_ID_TIFF},
    {"tif", AV_CODEC_ID_TIFF},        {"sgi", AV_CODEC_ID_SGI},
    {"ptx", AV_CODEC_ID_PTX},         {"pcx", AV_CODEC_ID_PCX},
    {"pic", AV_CODEC_ID_QDRAW},       {"pct", AV_CODEC_ID_QDRAW},
    {"pict", AV_CODEC_ID_QDRAW},      {"sun", AV_CODEC_ID_SUNRAST},
    {"ras", AV_CODEC_ID_SUNRAST},     {"rs", AV_CODEC_ID_SUNRAST},
    {"im1", AV_CODEC_ID_SUNRAST},     {"im8", AV_CODEC_ID_SUNRAST},
    {"im24", AV_CODEC_ID_SUNRAST},    {"im32", AV_CODEC_ID_SUNRAST},
    {"sunras", AV_CODEC_ID_SUNRAST},  {"svg", AV_CODEC_ID_SVG},
    {"svgz", AV_CODEC_ID_SVG},        {"j2c", AV_CODEC_ID_JPEG2000},
    {"jp2", AV_CODEC_ID_JPEG2000},    {"jpc", AV_CODEC_ID_JPEG2000},
    {"j2k", AV_CODEC_ID_JPEG2000},    {"dpx", AV_CODEC_ID_DPX},
    {"exr", AV_CODEC_ID_EXR},         {"pic", AV_CODEC_ID_PICTOR},
    {"yuv10", AV_CODEC_ID_V210X},     {"webp", AV_CODEC_ID_WEBP},
    {"xbm", AV_CODEC_ID_XBM},         {"xface", AV_CODEC_ID_XFACE},
    {"xwd", AV_CODEC_ID_XWD},
};

static_assert(std::size(kImageExtensions) == 55);

}  // namespace

std::span<const TImageExtension> ImageExtensionTable() { return kImageExtensions; }

AVCodecID GuessImageCodec(const char* name) {
  // The bound guesser's answer is final: the table is not tried afterwards, even when that answer
  // is AV_CODEC_ID_NONE.
  if (slot::ff_guess_image2_codec) return slot::ff_guess_image2_codec(name);
  // Only the last dot counts: "a.b.PNG" compares "PNG" and matches the "png" row, while "picture."
  // compares an empty extension and matches none.
  const char* dot = slot::strrchr(name, '.');
  if (!dot) return AV_CODEC_ID_NONE;
  const char* extension = dot + 1;
  for (const TImageExtension& row : kImageExtensions) {
    if (slot::av_strcasecmp(extension, row.Extension) == 0) return row.Id;
  }
  return AV_CODEC_ID_NONE;
}
