// The player's track list and the subtitle files added to a playback.
// Application's thread.

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"
#include "engine/open/stream_switch.h"
#include "engine/open/video_state.h"
#include "engine/player/player_engine.h"
#include "logging/logger.h"

namespace {

// Types without a case of their own, unknown ones included, become tkData, so each stream still
// gets an entry in the list.
TTrackKind KindOf(AVMediaType type) {
  switch (type) {
    case AVMEDIA_TYPE_VIDEO: return tkVideo;
    case AVMEDIA_TYPE_AUDIO: return tkAudio;
    case AVMEDIA_TYPE_SUBTITLE: return tkSubtitle;
    case AVMEDIA_TYPE_ATTACHMENT: return tkAttachment;
    default: return tkData;
  }
}

// With flags 0 the key matches whole but in any letter case. A missing dictionary or entry gives
// an empty string.
std::string Tag(const AVDictionary* metadata, const char* key) {
  const AVDictionaryEntry* entry = slot::av_dict_get(metadata, key, nullptr, 0);
  return entry && entry->value ? entry->value : "";
}

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 127 would be where char is signed.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::vector<TTrackInfo> TPlayerEngine::Tracks() const {
  std::vector<TTrackInfo> tracks;
  TVideoState* is = CurrentVideoState();
  AVFormatContext* ic = is ? is->Read.FormatContext.load(std::memory_order_relaxed) : nullptr;
  if (!ic) return tracks;
  const int selected[] = {VideoStreamIndex(), AudioStreamIndex(), SubtitleStreamIndex()};
  auto isSelected = [&](int index) {
    return index == selected[0] || index == selected[1] || index == selected[2];
  };
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    const AVStream* stream = ic->streams[i];
    TTrackInfo track;
    track.Index = static_cast<int32_t>(i);
    track.Kind = KindOf(stream->codecpar->codec_type);
    track.Codec = slot::avcodec_get_name(stream->codecpar->codec_id);
    track.Language = Tag(stream->metadata, "language");
    track.Title = Tag(stream->metadata, "title");
    if (track.Kind == tkAttachment && track.Title.empty())
      track.Title = Tag(stream->metadata, "filename");
    track.Default = (stream->disposition & AV_DISPOSITION_DEFAULT) != 0;
    track.Forced = (stream->disposition & AV_DISPOSITION_FORCED) != 0;
    if (track.Kind == tkSubtitle) {
      const AVCodecDescriptor* descriptor = slot::avcodec_descriptor_get(stream->codecpar->codec_id);
      track.Text = descriptor && (descriptor->props & AV_CODEC_PROP_TEXT_SUB);
    }
    track.Selected = isSelected(track.Index);
    tracks.push_back(std::move(track));
  }
  const std::vector<TTextSubtitles::TExternal> files = is->TextSubtitles.ExternalTracks();
  for (size_t k = 0; k < files.size(); ++k) {
    TTrackInfo track;
    track.Index = static_cast<int32_t>(ic->nb_streams + k);
    track.Kind = tkSubtitle;
    track.Codec = files[k].Codec;
    track.Language = files[k].Language;
    track.Title = std::filesystem::path(files[k].FileName).filename().string();
    track.Text = true;
    track.External = true;
    track.Selected = isSelected(track.Index);
    tracks.push_back(std::move(track));
  }
  return tracks;
}

int32_t TPlayerEngine::AddSubtitleFile(const std::string& fileName, bool select) {
  TVideoState* is = CurrentVideoState();
  AVFormatContext* ic = is ? is->Read.FormatContext.load(std::memory_order_relaxed) : nullptr;
  if (!ic) {
    LogError("Cannot add a subtitle file: nothing is playing", true);
    return -1;
  }
  std::string error;
  const int number = is->TextSubtitles.AddExternalTrack(
      fileName, is->Read.MediaStartTime.load(std::memory_order_relaxed), ic, error);
  if (number < 0) {
    LogError(error, true);
    return -1;
  }
  GetLogger()->Log(&player_, llInfo, "Subtitle file added: " + fileName);
  const int32_t index = static_cast<int32_t>(ic->nb_streams) + number;
  if (select) SetSubtitleStreamIndex(index);
  return index;
}

std::vector<std::string> TFFBasePlayer::SubtitleFilesBeside(const std::string& mediaFile) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  const fs::path media(mediaFile);
  const std::string stem = media.stem().string();
  // An empty name, or a path ending in a separator, has no stem to match against.
  if (stem.empty()) return found;
  std::error_code error;
  const fs::path folder = media.has_parent_path() ? media.parent_path() : fs::path(".");
  // The error_code overloads keep file system errors from throwing. A folder that cannot be opened
  // gives an empty result, and a failure midway ends the scan with what was found so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // An entry whose type cannot be read is skipped; a successful increment clears error again, so
    // the scan goes on.
    if (!it->is_regular_file(error)) continue;
    const fs::path& path = it->path();
    const std::string extension = Lower(path.extension().string());
    if (extension != ".srt" && extension != ".ass" && extension != ".ssa" && extension != ".vtt")
      continue;
    // "film.srt" or "film.<language>.srt".
    const std::string name = path.stem().string();
    // For "film.mkv", the stems "film" and "film.en" pass while "film2" does not, since the dot is
    // part of the prefix. Unlike the extension, the name must match in letter case.
    if (name != stem && name.rfind(stem + ".", 0) != 0) continue;
    found.push_back(path.string());
  }
  // Directory order is unspecified; sorting makes the order of adding, and with it the track
  // indices, repeatable. "film.en.srt" sorts before "film.srt".
  std::sort(found.begin(), found.end());
  return found;
}

int32_t TPlayerEngine::AddSubtitleFilesBesideMedia() {
  int32_t added = 0;
  for (const std::string& file : TFFBasePlayer::SubtitleFilesBeside(player_.FileName())) {
    const bool show = SubtitleStreamIndex() < 0;
    if (AddSubtitleFile(file, show) >= 0) ++added;
  }
  return added;
}
