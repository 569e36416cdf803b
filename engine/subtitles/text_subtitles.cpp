#include "engine/subtitles/text_subtitles.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "binding/ass_slots.h"
#include "binding/av_codec_slots.h"
#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"

namespace {

// An event without a known end stays this long (ms).
constexpr long long kOpenEndedMs = 24LL * 3600 * 1000;

// libass's own messages: errors and warnings go to the media library's log
// (and so to the suite's logger); the chatter is dropped.
void AssMessage(int level, const char* format, va_list args, void*) {
  // In libass's scale a lower level is more severe, and 2 is a warning.
  if (level > 2 || !slot::av_log) return;
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  // The text is formatted first and passed through %s, so a percent sign in it is not read as a
  // format again. Messages beyond 511 characters are cut by vsnprintf.
  slot::av_log(nullptr, AV_LOG_WARNING, "libass: %s\n", text);
}

// The codec id decides first; the MIME type catches fonts the demuxer gave no font codec id.
// "application/vnd.ms-opentype", for example, passes by its "opentype" part. An attachment without
// data is refused before either test, so the caller can hand extradata straight to libass.
bool IsFontAttachment(const AVStream* stream) {
  if (stream->codecpar->codec_type != AVMEDIA_TYPE_ATTACHMENT) return false;
  if (!stream->codecpar->extradata || stream->codecpar->extradata_size <= 0) return false;
  if (stream->codecpar->codec_id == AV_CODEC_ID_TTF || stream->codecpar->codec_id == AV_CODEC_ID_OTF)
    return true;
  const AVDictionaryEntry* mime = slot::av_dict_get(stream->metadata, "mimetype", nullptr, 0);
  return mime && mime->value &&
         (std::strstr(mime->value, "font") || std::strstr(mime->value, "truetype") ||
          std::strstr(mime->value, "opentype"));
}

// The library gives pts in microseconds and the display times in milliseconds relative to it: pts
// 12345678 with start_display_time 500 starts at 12345 + 500 = 12845 ms. Without a pts the base is
// 0.
long long EventStartMs(const AVSubtitle& subtitle) {
  const long long base = subtitle.pts != AV_NOPTS_VALUE ? subtitle.pts / 1000 : 0;
  return base + subtitle.start_display_time;
}

long long EventDurationMs(const AVSubtitle& subtitle) {
  // UINT32_MAX marks an unknown end. An end at or before the start is treated the same way, which
  // also keeps the subtraction below positive: 500 to 2500 gives 2000 ms.
  if (subtitle.end_display_time == UINT32_MAX ||
      subtitle.end_display_time <= subtitle.start_display_time)
    return kOpenEndedMs;
  return static_cast<long long>(subtitle.end_display_time) - subtitle.start_display_time;
}

void AddSubtitleEvents(ass_track* track, const AVSubtitle& subtitle, long long offsetMs) {
  const long long start = EventStartMs(subtitle) + offsetMs;
  const long long duration = EventDurationMs(subtitle);
  for (unsigned i = 0; i < subtitle.num_rects; ++i) {
    const AVSubtitleRect* rect = subtitle.rects[i];
    // Bitmap rectangles and empty entries are passed over, as only ASS lines fit a libass track.
    if (!rect || rect->type != SUBTITLE_ASS || !rect->ass) continue;
    slot::ass_process_chunk(track, rect->ass, static_cast<int>(std::strlen(rect->ass)), start,
                            duration);
  }
}

// The close and free calls take the address of a pointer in order to null it. Here that is the
// deleter's own parameter, so the unique_ptr's pointer is not touched.
struct FormatCloser {
  void operator()(AVFormatContext* context) const { slot::avformat_close_input(&context); }
};
struct CodecFreer {
  void operator()(AVCodecContext* context) const { slot::avcodec_free_context(&context); }
};

}  // namespace

// Tracks and renderer go before the library they were made from.
TTextSubtitles::~TTextSubtitles() {
  TLockGuard guard(lock_);
  if (!slot::ass_library_done) return;
  if (stream_track_) slot::ass_free_track(stream_track_);
  for (ass_track* track : external_) slot::ass_free_track(track);
  if (renderer_) slot::ass_renderer_done(renderer_);
  if (library_) slot::ass_library_done(library_);
}

bool TTextSubtitles::IsTextCodec(const AVCodecContext* context) {
  if (!context || context->codec_type != AVMEDIA_TYPE_SUBTITLE) return false;
  // The descriptor's text property decides when there is a descriptor. Otherwise a script header
  // counts as the sign of a text decoder, and for that test the context must already be opened,
  // since the decoder fills the header when it opens.
  const AVCodecDescriptor* descriptor = slot::avcodec_descriptor_get(context->codec_id);
  if (descriptor) return (descriptor->props & AV_CODEC_PROP_TEXT_SUB) != 0;
  return context->subtitle_header != nullptr;
}

bool TTextSubtitles::EnsureRenderer_Locked(const AVFormatContext* input, std::string& error) {
  // Later calls end here, so only the input of the call that makes the renderer contributes
  // attached fonts. The library is kept if the renderer fails, and a later call goes on from it.
  if (renderer_) return true;
  if (!slot::ass_library_init) {
    error = "Text subtitles are not drawn: libass is not loaded";
    return false;
  }
  if (!library_) {
    library_ = slot::ass_library_init();
    if (!library_) {
      error = "Text subtitles are not drawn: libass cannot start";
      return false;
    }
    slot::ass_set_message_cb(library_, AssMessage, nullptr);
    // Fonts embedded in a script's [Fonts] section.
    slot::ass_set_extract_fonts(library_, 1);
  }
  // Attached fonts join before the font selection is made.
  if (input) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
      const AVStream* stream = input->streams[i];
      if (!IsFontAttachment(stream)) continue;
      const AVDictionaryEntry* name = slot::av_dict_get(stream->metadata, "filename", nullptr, 0);
      slot::ass_add_font(library_, name && name->value ? name->value : "attachment",
                         reinterpret_cast<const char*>(stream->codecpar->extradata),
                         stream->codecpar->extradata_size);
    }
  }
  renderer_ = slot::ass_renderer_init(library_);
  if (!renderer_) {
    error = "Text subtitles are not drawn: libass cannot make a renderer";
    return false;
  }
  // fontconfig's fonts, the script's family names mapped to what is there.
  slot::ass_set_fonts(renderer_, nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
  // A new renderer knows no sizes. Zero differs from any frame size Render_Locked accepts, so its
  // first render sets the frame size.
  frame_width_ = frame_height_ = storage_width_ = storage_height_ = 0;
  return true;
}

bool TTextSubtitles::StartStream(const AVCodecContext* context, const AVFormatContext* input,
                                 std::string& error) {
  TLockGuard guard(lock_);
  if (!EnsureRenderer_Locked(input, error)) return false;
  // The old track goes first; if the new one cannot be made, stream_track_ is left null and
  // AddEvents ignores what arrives.
  if (stream_track_) slot::ass_free_track(stream_track_);
  stream_track_ = slot::ass_new_track(library_);
  if (!stream_track_) {
    error = "Text subtitles are not drawn: libass cannot make a track";
    return false;
  }
  if (context->subtitle_header && context->subtitle_header_size > 0)
    slot::ass_process_codec_private(stream_track_, reinterpret_cast<char*>(context->subtitle_header),
                                    context->subtitle_header_size);
  // -1 means no events yet, so the first serial AddEvents sees is taken over without a flush.
  serial_ = -1;
  selected_ = -1;
  return true;
}

void TTextSubtitles::StopStream() {
  TLockGuard guard(lock_);
  if (stream_track_ && slot::ass_free_track) slot::ass_free_track(stream_track_);
  // With the pointer null, AddEvents returns early and SelectedTrack_Locked yields nothing for
  // selection -1.
  stream_track_ = nullptr;
}

void TTextSubtitles::AddEvents(const AVSubtitle& subtitle, int serial) {
  TLockGuard guard(lock_);
  if (!stream_track_) return;
  // After a seek the decoder counts its events from 0 again: what was kept
  // would hide the new events as duplicates.
  if (serial != serial_) {
    if (serial_ != -1) slot::ass_flush_events(stream_track_);
    serial_ = serial;
  }
  AddSubtitleEvents(stream_track_, subtitle, 0);
}

// Opening the file and its decoder happens before the lock is taken, so drawing is not held up by
// that part. The packets are then decoded into the new track under the lock, and the track joins
// external_ only when it is complete. The file and decoder close themselves on every return path.
int TTextSubtitles::AddExternalTrack(const std::string& fileName, int64_t offsetUs,
                                     const AVFormatContext* input, std::string& error) {
  AVFormatContext* raw = nullptr;
  int ret = slot::avformat_open_input(&raw, fileName.c_str(), nullptr, nullptr);
  if (ret < 0) {
    error = "Cannot open subtitle file " + fileName;
    return -1;
  }
  std::unique_ptr<AVFormatContext, FormatCloser> file(raw);
  int index = -1;
  for (unsigned i = 0; i < file->nb_streams; ++i)
    if (file->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) {
      index = static_cast<int>(i);
      break;
    }
  if (index < 0) {
    error = "No subtitle stream in " + fileName;
    return -1;
  }
  AVStream* stream = file->streams[index];
  const AVCodec* codec = slot::avcodec_find_decoder(stream->codecpar->codec_id);
  std::unique_ptr<AVCodecContext, CodecFreer> decoder(slot::avcodec_alloc_context3(codec));
  // A context can be allocated even for a null codec, so both are checked.
  if (!codec || !decoder ||
      slot::avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
    error = "No decoder for the subtitles of " + fileName;
    return -1;
  }
  // The decoder needs the packets' time base to give subtitle.pts in microseconds. Without it the
  // pts stays unset and EventStartMs would count from 0.
  slot::av_codec_set_pkt_timebase(decoder.get(), stream->time_base);
  if (slot::avcodec_open2(decoder.get(), codec, nullptr) < 0 || !IsTextCodec(decoder.get())) {
    error = "Cannot decode the subtitles of " + fileName + " as text";
    return -1;
  }

  TLockGuard guard(lock_);
  if (!EnsureRenderer_Locked(input, error)) return -1;
  ass_track* track = slot::ass_new_track(library_);
  if (!track) {
    error = "Text subtitles are not drawn: libass cannot make a track";
    return -1;
  }
  if (decoder->subtitle_header && decoder->subtitle_header_size > 0)
    slot::ass_process_codec_private(track, reinterpret_cast<char*>(decoder->subtitle_header),
                                    decoder->subtitle_header_size);
  AVPacket packet{};
  packet.pos = -1;
  while (slot::av_read_frame(file.get(), &packet) >= 0) {
    if (packet.stream_index == index) {
      AVSubtitle subtitle{};
      int got = 0;
      // A packet that fails to decode or gives no subtitle is skipped, and reading goes on with
      // the next one.
      if (slot::avcodec_decode_subtitle2(decoder.get(), &subtitle, &got, &packet) >= 0 && got) {
        AddSubtitleEvents(track, subtitle, offsetUs / 1000);
        slot::avsubtitle_free(&subtitle);
      }
    }
    slot::av_packet_unref(&packet);
  }
  TExternal info;
  info.FileName = fileName;
  info.Codec = slot::avcodec_get_name(codec->id);
  const AVDictionaryEntry* language =
      slot::av_dict_get(stream->metadata, "language", nullptr, 0);
  if (language && language->value) {
    info.Language = language->value;
  } else {
    // "film.en.srt": the part between the last two dots.
    const size_t slash = fileName.find_last_of('/');
    const std::string name = fileName.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t last = name.rfind('.');
    // For "film.en.srt" the dots are at 7 and 4, so 7 - 4 - 1 = 2 characters remain: "en". Only
    // two or three characters count as a language, so "my.film.srt" gives none. The test for last
    // == 0 keeps last - 1 from wrapping around for a name like ".srt".
    const size_t before = last == std::string::npos || last == 0 ? std::string::npos
                                                                 : name.rfind('.', last - 1);
    if (before != std::string::npos && last - before - 1 >= 2 && last - before - 1 <= 3)
      info.Language = name.substr(before + 1, last - before - 1);
  }
  // Both vectors grow together and are not shortened while the object lives, so a returned number
  // stays valid and means the same entry in each.
  external_.push_back(track);
  external_info_.push_back(std::move(info));
  return static_cast<int>(external_.size()) - 1;
}

int TTextSubtitles::ExternalTrackCount() const {
  TLockGuard guard(lock_);
  return static_cast<int>(external_.size());
}

std::vector<TTextSubtitles::TExternal> TTextSubtitles::ExternalTracks() const {
  TLockGuard guard(lock_);
  return external_info_;
}

void TTextSubtitles::Select(int externalIndex) {
  TLockGuard guard(lock_);
  // Any number out of range falls back to the stream's track, so SelectedTrack_Locked can index
  // external_ without a check.
  selected_ = externalIndex >= 0 && externalIndex < static_cast<int>(external_.size())
                  ? externalIndex
                  : -1;
}

int TTextSubtitles::Selected() const {
  TLockGuard guard(lock_);
  return selected_;
}

ass_track* TTextSubtitles::SelectedTrack_Locked() const {
  if (!renderer_) return nullptr;
  return selected_ >= 0 ? external_[selected_] : stream_track_;
}

bool TTextSubtitles::Active() const {
  TLockGuard guard(lock_);
  return SelectedTrack_Locked() != nullptr;
}

ass_image* TTextSubtitles::Render_Locked(double ptsSeconds, int frameWidth, int frameHeight,
                                         int storageWidth, int storageHeight, int* change) {
  ass_track* track = SelectedTrack_Locked();
  if (!track || frameWidth <= 0 || frameHeight <= 0 || std::isnan(ptsSeconds)) return nullptr;
  bool resized = false;
  if (frameWidth != frame_width_ || frameHeight != frame_height_) {
    slot::ass_set_frame_size(renderer_, frameWidth, frameHeight);
    frame_width_ = frameWidth;
    frame_height_ = frameHeight;
    resized = true;
  }
  if (storageWidth != storage_width_ || storageHeight != storage_height_) {
    slot::ass_set_storage_size(renderer_, std::max(storageWidth, 0), std::max(storageHeight, 0));
    storage_width_ = storageWidth;
    storage_height_ = storageHeight;
    resized = true;
  }
  ass_image* images =
      slot::ass_render_frame(renderer_, track, std::llround(ptsSeconds * 1000.0), change);
  ++renders_;
  if (resized) *change = 2;
  return images;
}

bool TTextSubtitles::BlendYUV420(double ptsSeconds, uint8_t* const planes[], const int lineSizes[],
                                 int width, int height, TBlendUndo* undo) {
  if (undo) undo->Restore();
  TLockGuard guard(lock_);
  int change = 0;
  const ass_image* images = Render_Locked(ptsSeconds, width, height, width, height, &change);
  if (!images) return false;
  if (undo) KeepUnderAssImages(images, planes, lineSizes, width, height, *undo);
  BlendAssImagesYUV420(images, planes, lineSizes, width, height);
  return true;
}

uint64_t TTextSubtitles::ShownAt(double ptsSeconds) const {
  TLockGuard guard(lock_);
  const ass_track* track = SelectedTrack_Locked();
  if (!track || std::isnan(ptsSeconds)) return 0;
  const long long now = std::llround(ptsSeconds * 1000.0);
  // FNV-1a over the track and the events shown now (libass shows an event
  // from its start for its duration).
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](uint64_t value) {
    for (int i = 0; i < 8; ++i) hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * 1099511628211ull;
  };
  bool shown = false;
  for (int i = 0; i < track->n_events; ++i) {
    const ASS_Event& event = track->events[i];
    if (event.Start > now || event.Start + event.Duration <= now) continue;
    shown = true;
    mix(static_cast<uint64_t>(event.ReadOrder));
    mix(static_cast<uint64_t>(event.Start));
    mix(static_cast<uint64_t>(event.Duration));
  }
  if (!shown) return 0;
  mix(reinterpret_cast<uintptr_t>(track));
  return hash | 1;  // never 0
}

bool TTextSubtitles::RenderOverlay(double ptsSeconds, int frameWidth, int frameHeight,
                                   int storageWidth, int storageHeight, TTextOverlay& overlay) {
  TLockGuard guard(lock_);
  int change = 0;
  const uint64_t before = renders_;
  const ass_image* images =
      Render_Locked(ptsSeconds, frameWidth, frameHeight, storageWidth, storageHeight, &change);
  // The overlay's bitmaps are those of the render just before this one, so
  // they are alive and may be compared with these.
  const bool consecutive = rendered_ && overlay_render_ == before && renders_ == before + 1;
  overlay_render_ = renders_;
  if (!images) {
    const bool changed = rendered_;
    rendered_ = false;
    overlay.Width = overlay.Height = 0;
    overlay.Parts.clear();
    overlay.Sources.clear();
    overlay.Pixels.clear();
    return changed;
  }
  const bool changed = change != 0 || !rendered_;
  rendered_ = true;
  if (changed) ComposeAssImages(images, frameWidth, frameHeight, overlay, consecutive);
  return changed;
}
