#pragma once
// Which streams of an opened input a playback uses, and the text that says
// why an open found nothing to play. Needs avformat and avutil bound. The
// opening thread.

#include <array>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

class TFFBaseComponent;

// Stream specifiers per media type, AVMEDIA_TYPE_VIDEO .. AVMEDIA_TYPE_ATTACHMENT.
using TStreamSpecifiers = std::array<std::string, AVMEDIA_TYPE_ATTACHMENT + 1>;

struct TStreamChoiceSettings {
  TStreamSpecifiers Specifiers;
  bool DisableVideo = false;
  bool DisableAudio = false;
  bool DisableSubtitle = false;
};

// The chosen stream index per media type; -1 (or another negative library
// result) when none.
struct TStreamChoice {
  int Video = -1;
  int Audio = -1;
  int Subtitle = -1;
};

// Sets every stream's discard to AVDISCARD_ALL, then picks the streams: the
// first stream matching a type's specifier is wanted (a specifier that
// matches nothing is logged at llError for `sender` and that type gets no
// stream), then the format library's best video stream, the best audio
// stream related to it, and the best subtitle stream related to the audio
// (or video) choice; disabled types get none, and subtitles none without
// video.
TStreamChoice ChooseStreams(AVFormatContext* ic, const TStreamChoiceSettings& settings,
                            const TFFBaseComponent* sender);

// The failure text of an open in which neither a video nor an audio stream
// could be opened, by the disable settings that explain it; without such a
// setting, whether the input has any audio or video stream at all (a file of
// subtitles or data only says so).
std::string NoStreamMessage(bool disableAudio, bool disableVideo, bool disableDisplay,
                            const std::string& fileName, bool hasAudioOrVideo = true);

// Whether any stream of the input is audio or video.
bool HasAudioOrVideoStream(const AVFormatContext* ic);
