/*
 * Turns the per-type stream specifiers into wanted indexes and lets av_find_best_stream settle the
 * choice. ChooseStreams scans the streams once, marks the types whose specifier matched nothing,
 * then searches video, audio and subtitle in that order, because each later search takes an
 * earlier result as its related stream. The other two functions word a failed open:
 * HasAudioOrVideoStream answers what NoStreamMessage takes as its last argument.
 */
#include "engine/open/stream_choice.h"

#include <climits>

#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"
#include "logging/logger.h"
#include "ffhelpers/stream_specifier.h"

TStreamChoice ChooseStreams(AVFormatContext* ic, const TStreamChoiceSettings& settings,
                            const TFFBaseComponent* sender) {
  constexpr int kTypes = AVMEDIA_TYPE_ATTACHMENT + 1;
  std::array<int, AVMEDIA_TYPE_NB> wanted;
  // -1 leaves the choice of that type to the library's search.
  wanted.fill(-1);
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    AVStream* stream = ic->streams[i];
    stream->discard = AVDISCARD_ALL;
    const int type = stream->codecpar->codec_type;
    // An unknown type is -1 and would index in front of both arrays.
    if (type < 0 || type >= kTypes) continue;
    const std::string& spec = settings.Specifiers[type];
    // The first match wins: if streams 1 and 3 both match, wanted stays 1. A negative check result
    // counts as no match.
    if (!spec.empty() && wanted[type] == -1 && CheckStreamSpecifier(ic, stream, spec.c_str()) > 0)
      wanted[type] = static_cast<int>(i);
  }
  for (int type = 0; type < kTypes; ++type) {
    const std::string& spec = settings.Specifiers[type];
    if (spec.empty() || wanted[type] != -1) continue;
    const char* typeName = slot::av_get_media_type_string(static_cast<AVMediaType>(type));
    GetLogger()->LogFmt(sender, llError, "Stream specifier %s does not match any %s stream",
                        spec.c_str(), typeName ? typeName : "?");
    // Leaving -1 here would let the search pick a stream the specifier ruled out.
    wanted[type] = INT_MAX;  // the best-stream search then finds none
  }

  TStreamChoice choice;
  if (!settings.DisableVideo)
    choice.Video = slot::av_find_best_stream(ic, AVMEDIA_TYPE_VIDEO, wanted[AVMEDIA_TYPE_VIDEO], -1,
                                             nullptr, 0);
  if (!settings.DisableAudio)
    choice.Audio = slot::av_find_best_stream(ic, AVMEDIA_TYPE_AUDIO, wanted[AVMEDIA_TYPE_AUDIO],
                                             choice.Video, nullptr, 0);
  if (!settings.DisableVideo && !settings.DisableSubtitle)
    choice.Subtitle = slot::av_find_best_stream(
        ic, AVMEDIA_TYPE_SUBTITLE, wanted[AVMEDIA_TYPE_SUBTITLE],
        choice.Audio >= 0 ? choice.Audio : choice.Video, nullptr, 0);
  return choice;
}

std::string NoStreamMessage(bool disableAudio, bool disableVideo, bool disableDisplay,
                            const std::string& fileName, bool hasAudioOrVideo) {
  // The combined case must be tested first, or the single-setting tests below would answer for it.
  if (disableAudio && (disableVideo || disableDisplay))
    return "There is not any stream to play while audio and video/display disabled at the same "
           "time.";
  if (disableAudio) return "There is no video stream to play while audio disabled.";
  if (disableDisplay) return "There is no audio stream to play while display disabled.";
  if (disableVideo) return "There is no audio stream to play while video disabled.";
  if (!hasAudioOrVideo)
    return "There is no audio or video stream to play in \"" + fileName + "\".";
  // Reached when the input has a suitable stream but none could be opened.
  return "Failed to open file \"" + fileName + "\" or configure filtergraph";
}

bool HasAudioOrVideoStream(const AVFormatContext* ic) {
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    const AVMediaType type = ic->streams[i]->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_VIDEO) return true;
  }
  return false;
}
