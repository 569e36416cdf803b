// Opening and closing the decoder of one stream.

#include "engine/open/stream_component.h"

#include <sched.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>

extern "C" {
#include <libavfilter/buffersink.h>
}

#include "binding/av_codec_slots.h"
#include "binding/av_filter_slots.h"
#include "binding/av_util_slots.h"
#include "binding/sdl2_slots.h"
#include "engine/filters/audio_filters.h"
#include "engine/audio/audio_output.h"
#include "engine/decode/decoder.h"
#include "engine/decode/audio_decoder_thread.h"
#include "engine/decode/subtitle_decoder_thread.h"
#include "engine/decode/video_decoder_thread.h"
#include "engine/player/stage_hosts.h"
#include "engine/audio/frame_channel_layout.h"
#include "engine/open/open_host.h"
#include "engine/open/player_audio_host.h"
#include "engine/open/video_state.h"
#include "logging/logger.h"
#include "ffhelpers/codec_options.h"

namespace {

// The library's "auto" is one thread per core plus one, up to 16. At
// playback pace a 1080p H.264 stream keeps up with far fewer, while each
// frame thread holds pictures of its own and delays the first picture by
// one packet: on 15 cores a 1080p playback took 246 MiB with 16 threads and
// 190 MiB with 8, at less CPU. The cores the process may run on count
// (taskset), as they do for "auto".
constexpr int kMaxDecoderThreads = 8;

int DefaultDecoderThreads() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int count = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
  return std::min(count + 1, kMaxDecoderThreads);
}


constexpr auto kRelaxed = std::memory_order_relaxed;

// av_dict_free wants the address of the pointer so that it can null it; the parameter is a local
// copy, which serves for that.
struct DictionaryDeleter {
  void operator()(AVDictionary* dictionary) const { slot::av_dict_free(&dictionary); }
};
using DictionaryPtr = std::unique_ptr<AVDictionary, DictionaryDeleter>;

// Frees the context on each early return of OpenStreamComponent, until release() hands it to a
// decoder.
struct CodecContextDeleter {
  void operator()(AVCodecContext* context) const { slot::avcodec_free_context(&context); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

// The device format the audio stream asks for: the codec's, or the one the
// audio graph (built without a forced output format) delivers.
struct TWantedAudio {
  int SampleRate = 0;
  int Channels = 0;
  int64_t ChannelLayout = 0;
};

// A codec context for `stream` with its parameters and time base; nil with
// `error` set when it cannot be made.
CodecContextPtr NewCodecContext(const AVStream* stream, int& error) {
  CodecContextPtr context(slot::avcodec_alloc_context3(nullptr));
  if (!context) {
    error = AVERROR(ENOMEM);
    return nullptr;
  }
  error = slot::avcodec_parameters_to_context(context.get(), stream->codecpar);
  if (error < 0) return nullptr;
  slot::av_codec_set_pkt_timebase(context.get(), stream->time_base);
  return context;
}

// The decoder for the context's stream: the one named by AudioCodec,
// VideoCodec or SubtitleCodec, else the codec's default. Notes the stream as
// the last one of its kind. Nil after the failure was logged.
const AVCodec* FindStreamDecoder(TOpenHost& host, TVideoState* is, int streamIndex,
                                 const AVCodecContext& context) {
  TFFBasePlayer& player = host.Player();
  std::string forcedName;
  switch (context.codec_type) {
    case AVMEDIA_TYPE_AUDIO:
      is->Streams.LastAudioStreamIndex.store(streamIndex, kRelaxed);
      forcedName = player.AudioCodec();
      break;
    case AVMEDIA_TYPE_VIDEO:
      is->Streams.LastVideoStreamIndex.store(streamIndex, kRelaxed);
      forcedName = player.VideoCodec();
      break;
    case AVMEDIA_TYPE_SUBTITLE:
      is->Streams.LastSubtitleStreamIndex.store(streamIndex, kRelaxed);
      forcedName = player.SubtitleCodec();
      break;
    default:
      break;
  }
  const AVCodec* codec = forcedName.empty()
                             ? slot::avcodec_find_decoder(context.codec_id)
                             : slot::avcodec_find_decoder_by_name(forcedName.c_str());
  if (codec) return codec;
  if (!forcedName.empty())
    host.LogError("No codec could be found with name \"" + forcedName + "\"", false);
  else
    host.LogError(
        "No codec could be found with id " + std::to_string(context.codec_id), false);
  return nullptr;
}

// LowRes (bounded by what the decoder supports) and Fast on the context;
// the low resolution used.
int ApplyDecoderSettings(TOpenHost& host, const AVCodec* codec, AVCodecContext* context) {
  TFFBasePlayer& player = host.Player();
  context->codec_id = codec->id;
  int lowres = player.LowRes();
  const int maxLowres = slot::av_codec_get_max_lowres(codec);
  if (lowres > maxLowres) {
    GetLogger()->LogFmt(&player, llWarning,
                        "The maximum value for lowres supported by the decoder is %d", maxLowres);
    lowres = maxLowres;
  }
  slot::av_codec_set_lowres(context, lowres);
  // The codec library no longer has an edge-emulation flag (bit 0x4000 is
  // unused) nor a "refcounted_frames" option: frames are always reference
  // counted and padded, so neither is set.
  if (player.Fast()) context->flags2 |= AV_CODEC_FLAG2_FAST;
  return lowres;
}

// Opens the codec with the player's codec options for this stream: 0 or a
// negative error after logging it (an option the codec did not take fails).
int OpenCodec(TOpenHost& host, AVFormatContext* ic, AVStream* stream, const AVCodec* codec,
              AVCodecContext* context, int lowres) {
  TOpenHost& engine = host;
  DictionaryPtr options;
  try {
    options.reset(
        FilterCodecOptions(engine.Options().CodecOpts, context->codec_id, ic, stream, codec));
  } catch (const std::exception& error) {
    // A bad stream specifier in a codec option key: this stream cannot open.
    engine.LogError(error.what(), true);
    return AVERROR(EINVAL);
  }
  AVDictionary* optionsRaw = options.release();
  if (!slot::av_dict_get(optionsRaw, "threads", nullptr, 0))
    slot::av_dict_set_int(&optionsRaw, "threads", DefaultDecoderThreads(), 0);
  if (lowres) slot::av_dict_set_int(&optionsRaw, "lowres", lowres, 0);
  const int ret = slot::avcodec_open2(context, codec, &optionsRaw);
  options.reset(optionsRaw);
  if (ret < 0) {
    engine.LogError("avcodec_open2() failed.", true);
    return ret;
  }
  if (const AVDictionaryEntry* unused =
          slot::av_dict_get(options.get(), "", nullptr, AV_DICT_IGNORE_SUFFIX)) {
    engine.LogError(std::string("Option ") + unused->key + " not found.", true);
    return AVERROR_OPTION_NOT_FOUND;
  }
  return 0;
}

// The device format the audio stream asks for; with the audio filters on,
// builds the audio graph first. 0 or a negative error.
int WantedAudioFormat(TOpenHost& host, TVideoState* is, const AVCodecContext& context,
                      TWantedAudio& wanted) {
  TFFBasePlayer& player = host.Player();
  if (player.DisableAudioFilter()) {
    wanted = {context.sample_rate, context.ch_layout.nb_channels,
              ValidChannelMask(context.ch_layout)};
    return 0;
  }
  TAudioParams& source = is->AudioDecoding.FilterSrc;
  source.Freq = context.sample_rate;
  source.Channels = context.ch_layout.nb_channels;
  source.ChannelLayout = ValidChannelMask(context.ch_layout);
  source.Fmt = context.sample_fmt;
  TPlayerStageHosts hosts(player);
  const int ret = ConfigureAudioFilters(hosts, is, player.AudioFilters(), false);
  if (ret < 0) return ret;
  AVFilterContext* sink = is->AudioDecoding.OutFilter;
  wanted = {slot::av_buffersink_get_sample_rate(sink), slot::av_buffersink_get_channels(sink),
            static_cast<int64_t>(slot::av_buffersink_get_channel_layout(sink))};
  return 0;
}

// The audio graph, when the audio device did not open: it belongs to the
// audio thread, which will not run.
void DropAudioGraph(TVideoState* is) {
  is->AudioDecoding.InFilter = nullptr;
  is->AudioDecoding.OutFilter = nullptr;
  slot::avfilter_graph_free(&is->AudioDecoding.Graph);
}

int StartAudioComponent(TOpenHost& host, TVideoState* is, int streamIndex,
                        CodecContextPtr context) {
  TFFBasePlayer& player = host.Player();
  AVFormatContext* ic = is->Read.FormatContext.load(kRelaxed);
  AVStream* stream = ic->streams[streamIndex];
  TWantedAudio wanted;
  int ret = WantedAudioFormat(host, is, *context, wanted);
  if (ret < 0) return ret;
  TPlayerAudioHost audioHost(host);
  ret = AudioOpen(audioHost, is, wanted.Channels, is->AudioOut.Tgt, wanted.SampleRate,
                  wanted.ChannelLayout);
  if (ret < 0) {
    DropAudioGraph(is);
    return ret;
  }
  InitAudioOutput(is, ret);
  is->Streams.AudioStreamIndex.store(streamIndex, kRelaxed);
  is->Streams.AudioStream.store(stream, kRelaxed);
  is->Streams.AudioStreamDuration.store(
      stream->duration != AV_NOPTS_VALUE
          ? slot::av_rescale_q(stream->duration, stream->time_base, AVRational{1, AV_TIME_BASE})
          : -1,
      kRelaxed);
  TDecoder& decoder = is->AudioDecoding.Decoder;
  DecoderInit(decoder, context.release(), &is->AudioQueue, is->ContinueReadCond);
  const AVInputFormat* format = ic->iformat;
  if ((format->flags & (AVFMT_NOBINSEARCH | AVFMT_NOGENSEARCH | AVFMT_NO_BYTE_SEEK)) &&
      !format->read_seek) {
    decoder.StartPts = stream->start_time;
    decoder.StartPtsTb = stream->time_base;
  }
  // From here the decoder owns the context; CloseStreamComponent undoes
  // everything even when the thread did not start.
  ret = DecoderStart(&player, decoder, PlayerAudioDecoderThread, is);
  if (ret >= 0) slot::SDL_PauseAudioDevice(host.AudioDeviceId(), 0);
  return ret;
}

int StartVideoComponent(TOpenHost& host, TVideoState* is, int streamIndex,
                        CodecContextPtr context) {
  TFFBasePlayer& player = host.Player();
  AVStream* stream = is->Read.FormatContext.load(kRelaxed)->streams[streamIndex];
  is->Streams.VideoStreamIndex.store(streamIndex, kRelaxed);
  is->Streams.VideoStream.store(stream, kRelaxed);
  is->VideoDecoding.LastFrameWidth.store(context->width, kRelaxed);
  is->VideoDecoding.LastFrameHeight.store(context->height, kRelaxed);
  // Streams no longer carry a codec context of their own, so there is no
  // second frame rate to compare with the container's.
  DecoderInit(is->VideoDecoding.Decoder, context.release(), &is->VideoQueue, is->ContinueReadCond);
  const int ret = DecoderStart(&player, is->VideoDecoding.Decoder, PlayerVideoDecoderThread, is);
  if (ret >= 0) is->Read.QueueAttachmentsRequest.store(true, kRelaxed);
  return ret;
}

int StartSubtitleComponent(TOpenHost& host, TVideoState* is, int streamIndex,
                           CodecContextPtr context) {
  TFFBasePlayer& player = host.Player();
  AVFormatContext* ic = is->Read.FormatContext.load(kRelaxed);
  is->Streams.SubtitleStreamIndex.store(streamIndex, kRelaxed);
  is->Streams.SubtitleStream.store(ic->streams[streamIndex], kRelaxed);
  if (TTextSubtitles::IsTextCodec(context.get())) {
    std::string why;
    if (!is->TextSubtitles.StartStream(context.get(), ic, why))
      GetLogger()->Log(&player, llWarning, why);
  }
  DecoderInit(is->SubtitleDecoding.Decoder, context.release(), &is->SubtitleQueue,
              is->ContinueReadCond);
  return DecoderStart(&player, is->SubtitleDecoding.Decoder, PlayerSubtitleDecoderThread, is);
}

}  // namespace

int OpenStreamComponent(TOpenHost& host, TVideoState* is, int streamIndex) {
  AVFormatContext* ic = is->Read.FormatContext.load(kRelaxed);
  if (!ic || streamIndex < 0 || streamIndex >= static_cast<int>(ic->nb_streams)) return -1;
  AVStream* stream = ic->streams[streamIndex];

  int ret = 0;
  CodecContextPtr context = NewCodecContext(stream, ret);
  if (!context) return ret;
  const AVCodec* codec = FindStreamDecoder(host, is, streamIndex, *context);
  if (!codec) return AVERROR(EINVAL);
  const int lowres = ApplyDecoderSettings(host, codec, context.get());
  ret = OpenCodec(host, ic, stream, codec, context.get(), lowres);
  if (ret < 0) return ret;

  is->Read.Eof.store(false, kRelaxed);
  stream->discard = AVDISCARD_DEFAULT;
  switch (context->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
      return StartAudioComponent(host, is, streamIndex, std::move(context));
    case AVMEDIA_TYPE_VIDEO:
      return StartVideoComponent(host, is, streamIndex, std::move(context));
    case AVMEDIA_TYPE_SUBTITLE:
      return StartSubtitleComponent(host, is, streamIndex, std::move(context));
    default:
      // No decoder thread for other stream types; the context goes.
      return ret;
  }
}

void CloseStreamComponent(TOpenHost& host, TVideoState* is, int streamIndex) {
  AVFormatContext* ic = is->Read.FormatContext.load(kRelaxed);
  if (!ic || streamIndex < 0 || streamIndex >= static_cast<int>(ic->nb_streams)) return;
  AVStream* stream = ic->streams[streamIndex];
  TPlayerAudioHost audioHost(host);

  switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
      DecoderAbort(is->AudioDecoding.Decoder, is->SampleQueue);
      CloseAudioOutput(audioHost, is);
      DecoderDestroy(is->AudioDecoding.Decoder);
      // Left by the open when the audio thread never ran; else already gone.
      is->AudioDecoding.InFilter = nullptr;
      is->AudioDecoding.OutFilter = nullptr;
      slot::avfilter_graph_free(&is->AudioDecoding.Graph);
      break;
    case AVMEDIA_TYPE_VIDEO:
      DecoderAbort(is->VideoDecoding.Decoder, is->PictureQueue);
      DecoderDestroy(is->VideoDecoding.Decoder);
      break;
    case AVMEDIA_TYPE_SUBTITLE:
      DecoderAbort(is->SubtitleDecoding.Decoder, is->SubtitleFrameQueue);
      DecoderDestroy(is->SubtitleDecoding.Decoder);
      is->TextSubtitles.StopStream();
      break;
    default:
      break;
  }

  stream->discard = AVDISCARD_ALL;
  switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
      is->Streams.AudioStream.store(nullptr, kRelaxed);
      is->Streams.AudioStreamIndex.store(-1, kRelaxed);
      is->Streams.AudioStreamDuration.store(-1, kRelaxed);
      break;
    case AVMEDIA_TYPE_VIDEO:
      is->Streams.VideoStream.store(nullptr, kRelaxed);
      is->Streams.VideoStreamIndex.store(-1, kRelaxed);
      is->AudioOut.HeldForPicture.store(false, kRelaxed);  // no picture will come
      break;
    case AVMEDIA_TYPE_SUBTITLE:
      is->Streams.SubtitleStream.store(nullptr, kRelaxed);
      is->Streams.SubtitleStreamIndex.store(-1, kRelaxed);
      break;
    default:
      break;
  }
}
