// SwitchStream: replaces one open stream of a playing video state by another
// stream of the same input. The application's thread (video and subtitle
// index setters) or a channel thread (audio), while the read thread runs:
// closing a component aborts its packet queue, so the read thread stops
// feeding it; opening the new one starts the queue again.

#include "engine/open/stream_switch.h"

#include "binding/av_format_slots.h"
#include "engine/open/stream_component.h"
#include "engine/open/open_host.h"
#include "engine/open/video_state.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

bool Refuse(TOpenHost* host, const char* text) {
  host->LogError(text, true);
  return false;
}

}  // namespace

bool SwitchStream(TOpenHost* host, TVideoState* is, AVMediaType mediaType, int streamIndex) {
  int current;
  int lowest = 0;  // subtitles may be switched off (-1) and on again
  if (mediaType == AVMEDIA_TYPE_VIDEO) {
    current = is->Streams.VideoStreamIndex.load(kRelaxed);
  } else if (mediaType == AVMEDIA_TYPE_AUDIO) {
    current = is->Streams.AudioStreamIndex.load(kRelaxed);
  } else {
    current = is->Streams.SubtitleStreamIndex.load(kRelaxed);
    lowest = -1;
  }
  if (current < lowest) return Refuse(host, "the current stream is invalid.");
  AVFormatContext* ic = is->Read.FormatContext.load(kRelaxed);
  const int streamCount = ic ? static_cast<int>(ic->nb_streams) : 0;
  // Subtitle files added to the playback follow the container's streams.
  const int externalCount =
      mediaType == AVMEDIA_TYPE_SUBTITLE ? is->TextSubtitles.ExternalTrackCount() : 0;
  if (streamIndex < lowest || streamIndex >= streamCount + externalCount)
    return Refuse(host, "the stream index is invalid.");
  if (mediaType == AVMEDIA_TYPE_SUBTITLE) is->TextSubtitles.Select(-1);
  if (streamIndex >= streamCount) {
    // A subtitle file: read completely, drawn without a decoder thread.
    if (current >= 0) CloseStreamComponent(*host, is, current);
    is->TextSubtitles.Select(streamIndex - streamCount);
    return true;
  }
  if (streamIndex == current) return true;

  if (streamIndex >= 0) {
    const AVCodecParameters* codecpar = ic->streams[streamIndex]->codecpar;
    if (codecpar->codec_type != mediaType) return Refuse(host, "the stream type is not matched.");
    if (mediaType == AVMEDIA_TYPE_AUDIO &&
        (codecpar->ch_layout.nb_channels == 0 || codecpar->sample_rate == 0))
      return Refuse(host, "the audio stream is invalid.");
    if (mediaType != AVMEDIA_TYPE_VIDEO && mediaType != AVMEDIA_TYPE_AUDIO &&
        mediaType != AVMEDIA_TYPE_SUBTITLE)
      return Refuse(host, "the stream type is invalid.");
  }
  if (current >= 0) CloseStreamComponent(*host, is, current);
  // A stream that fails to open leaves the type closed; its open reports why.
  if (streamIndex >= 0) OpenStreamComponent(*host, is, streamIndex);
  return true;
}
