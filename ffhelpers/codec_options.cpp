/*
 * Copies from an option dictionary the entries that one stream's codec can take, and repeats this
 * for the streams of an input. A key first passes the stream specifier check, then the lookup in
 * the generic and private option classes, and lands in a new dictionary under its shortened name.
 * A bad specifier throws, after both functions have freed what they built.
 */
#include "ffhelpers/codec_options.h"

#include <stdexcept>
#include <string>

#include "binding/av_codec_slots.h"
#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"
#include "ffhelpers/stream_specifier.h"

namespace {

bool ClassHasOption(const AVClass* const* cls, const char* name, int flags) {
  // The address of a class pointer stands in for a real object here, so options can be looked up
  // with no codec context allocated.
  return slot::av_opt_find(const_cast<const AVClass**>(cls), name, nullptr, flags,
                           AV_OPT_SEARCH_FAKE_OBJ) != nullptr;
}

}  // namespace

AVDictionary* FilterCodecOptions(const AVDictionary* opts, AVCodecID codecId,
                                 AVFormatContext* ctx, AVStream* stream, const AVCodec* codec) {
  const bool output = ctx->oformat != nullptr;
  int flags = output ? AV_OPT_FLAG_ENCODING_PARAM : AV_OPT_FLAG_DECODING_PARAM;
  const AVClass* cc = slot::avcodec_get_class();
  if (!codec)
    codec = output ? slot::avcodec_find_encoder(codecId) : slot::avcodec_find_decoder(codecId);

  // Zero means the type has no letter; the test for it below keeps an empty key, whose first
  // character is also zero, from matching.
  char prefix = 0;
  switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
      prefix = 'v';
      flags |= AV_OPT_FLAG_VIDEO_PARAM;
      break;
    case AVMEDIA_TYPE_AUDIO:
      prefix = 'a';
      flags |= AV_OPT_FLAG_AUDIO_PARAM;
      break;
    case AVMEDIA_TYPE_SUBTITLE:
      prefix = 's';
      flags |= AV_OPT_FLAG_SUBTITLE_PARAM;
      break;
    default:
      break;
  }

  AVDictionary* result = nullptr;
  const AVDictionaryEntry* entry = nullptr;
  while ((entry = slot::av_dict_get(opts, "", entry, AV_DICT_IGNORE_SUFFIX))) {
    // The key is cut at its first ':' on a copy; the dictionary stays as it is.
    std::string key = entry->key;
    const std::size_t colon = key.find(':');
    if (colon != std::string::npos) {
      // For "b:a:1" the colon is at 1, so the specifier is "a:1" and the key becomes "b".
      const int match = CheckStreamSpecifier(ctx, stream, entry->key + colon + 1);
      if (match < 0) {
        slot::av_dict_free(&result);
        throw std::runtime_error("invalid stream specification");
      }
      if (match == 0) continue;
      key.resize(colon);
    }
    if (ClassHasOption(&cc, key.c_str(), flags) || !codec ||
        (codec->priv_class && ClassHasOption(&codec->priv_class, key.c_str(), flags))) {
      // A later entry replaces an earlier one of the same shortened name, as with "threads"
      // followed by "threads:v" on a video stream.
      slot::av_dict_set(&result, key.c_str(), entry->value, 0);
    } else if (prefix != 0 && key[0] == prefix &&
               ClassHasOption(&cc, key.c_str() + 1, flags)) {
      slot::av_dict_set(&result, key.c_str() + 1, entry->value, 0);
    }
  }
  return result;
}

AVDictionary** FindStreamInfoOptions(AVFormatContext* ctx, const AVDictionary* codecOpts) {
  const unsigned int count = ctx->nb_streams;
  if (count == 0) return nullptr;
  AVDictionary** options = nullptr;
  if (count < 0x1FFFFFFFu)
    options = static_cast<AVDictionary**>(slot::av_mallocz(count * sizeof(AVDictionary*)));
  if (!options) {
    slot::av_log(nullptr, AV_LOG_ERROR, "Could not alloc memory for stream options.\n");
    return nullptr;
  }
  try {
    for (unsigned int i = 0; i < count; ++i) {
      AVStream* stream = ctx->streams[i];
      options[i] = FilterCodecOptions(codecOpts, stream->codecpar->codec_id, ctx, stream, nullptr);
    }
  } catch (...) {
    // The array starts zeroed, so slots not reached yet are null and av_dict_free leaves them be.
    for (unsigned int i = 0; i < count; ++i) slot::av_dict_free(&options[i]);
    slot::av_freep(&options);
    throw;
  }
  return options;
}
