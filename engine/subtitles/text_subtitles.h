#pragma once
// TTextSubtitles: text subtitles (SubRip, ASS/SSA, WebVTT, MP4 timed text
// and the like) drawn with libass. The media library's text decoders give
// every event as an ASS dialogue line, and the codec context's
// subtitle_header holds the script header (styles, play resolution); SubRip,
// WebVTT and timed text get the decoders' default header: a sans-serif font
// scaled to the picture height, outlined, bottom centre. The events go into
// a libass track; the display renders the track at the picture's time and
// blends the result into the picture (planar 4:2:0) or composes it into an
// overlay image (32-bit ARGB) drawn over the picture.
//
// One object per video state. Besides the track of the playing subtitle
// stream it holds the tracks of external subtitle files added to the
// playback, read completely when added; Select chooses which one is drawn.
//
// Threads: StartStream and StopStream on the thread that opens or closes the
// subtitle stream (start step or application thread); AddEvents on the
// subtitle decoder thread; BlendYUV420, RenderOverlay and ShownAt on the
// thread that displays or converts a picture (play thread, video decoder
// thread);
// AddExternalTrack and Select on the application's thread. Everything runs
// under lock_, so libass sees one thread at a time.
//
// Ownership: owns the libass library, renderer and tracks. Without libass
// bound (FFLoader's libASS) nothing is made and nothing is drawn.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/subtitles/ass_image_blend.h"
#include "engine/subtitles/blend_undo.h"
#include "platform/lock.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVSubtitle;
struct ass_library;
struct ass_renderer;
struct ass_track;

class TTextSubtitles {
 public:
  TTextSubtitles() = default;
  ~TTextSubtitles();
  TTextSubtitles(const TTextSubtitles&) = delete;
  TTextSubtitles& operator=(const TTextSubtitles&) = delete;

  // Whether the codec of `context` gives text subtitles.
  static bool IsTextCodec(const AVCodecContext* context);

  // Begins a track for the subtitle stream decoded by the opened `context`
  // (its subtitle_header is the script header) and selects it. The first
  // call also adds the fonts attached to `input` (Matroska attachments).
  // False with `error` set when libass is not there or fails.
  bool StartStream(const AVCodecContext* context, const AVFormatContext* input,
                   std::string& error);
  // Ends the stream's track (an external track stays selected).
  void StopStream();
  // Adds the events of a decoded text subtitle to the stream's track. A new
  // `serial` (after a seek) first drops the events kept so far.
  void AddEvents(const AVSubtitle& subtitle, int serial);

  // Reads an external subtitle file (SubRip, ASS/SSA, WebVTT: anything the
  // media library reads as one text subtitle stream) completely into a new
  // track; its times are moved by offsetUs (the media's start time). The
  // track's number (0, 1, ...) or -1 with `error` set.
  int AddExternalTrack(const std::string& fileName, int64_t offsetUs, const AVFormatContext* input,
                       std::string& error);
  int ExternalTrackCount() const;
  // What is known of an external track.
  struct TExternal {
    std::string FileName;
    std::string Codec;     // the codec's name ("subrip", "ass", "webvtt")
    std::string Language;  // the file's language tag, else "xx" of "name.xx.srt"
  };
  std::vector<TExternal> ExternalTracks() const;
  // Draws external track `index`, or the stream's track for -1.
  void Select(int externalIndex);
  int Selected() const;

  // Whether a track would be drawn now.
  bool Active() const;

  // Renders the selected track at ptsSeconds for a width x height picture
  // and blends it into its planes (Y, U, V; 4:2:0). With `undo`, what an
  // earlier blend kept there is put back first and the samples this blend
  // covers are kept (so blending the same picture again does not blend
  // twice). False when nothing was drawn.
  bool BlendYUV420(double ptsSeconds, uint8_t* const planes[], const int lineSizes[], int width,
                   int height, TBlendUndo* undo = nullptr);
  // What the selected track shows at ptsSeconds: 0 for nothing, else a
  // value that differs when an event starts or ends there or another track
  // is chosen. A display compares it with the value of what it drew.
  uint64_t ShownAt(double ptsSeconds) const;
  // Renders the selected track at ptsSeconds for a frame of frameWidth x
  // frameHeight showing a picture of storageWidth x storageHeight, into
  // `overlay`. True when the overlay changed since the last call.
  bool RenderOverlay(double ptsSeconds, int frameWidth, int frameHeight, int storageWidth,
                     int storageHeight, TTextOverlay& overlay);

 private:
  bool EnsureRenderer_Locked(const AVFormatContext* input, std::string& error)
      SUITE_REQUIRES(lock_);
  ass_track* SelectedTrack_Locked() const SUITE_REQUIRES(lock_);
  ass_image* Render_Locked(double ptsSeconds, int frameWidth, int frameHeight, int storageWidth,
                           int storageHeight, int* change) SUITE_REQUIRES(lock_);

  mutable TLock lock_;  // guards everything below
  ass_library* library_ SUITE_GUARDED_BY(lock_) = nullptr;
  ass_renderer* renderer_ SUITE_GUARDED_BY(lock_) = nullptr;
  ass_track* stream_track_ SUITE_GUARDED_BY(lock_) = nullptr;
  std::vector<ass_track*> external_ SUITE_GUARDED_BY(lock_);
  std::vector<TExternal> external_info_ SUITE_GUARDED_BY(lock_);  // one per external_
  int selected_ SUITE_GUARDED_BY(lock_) = -1;
  int serial_ SUITE_GUARDED_BY(lock_) = -1;
  int frame_width_ SUITE_GUARDED_BY(lock_) = 0;
  int frame_height_ SUITE_GUARDED_BY(lock_) = 0;
  int storage_width_ SUITE_GUARDED_BY(lock_) = 0;
  int storage_height_ SUITE_GUARDED_BY(lock_) = 0;
  bool rendered_ SUITE_GUARDED_BY(lock_) = false;  // the last render drew something
  uint64_t renders_ SUITE_GUARDED_BY(lock_) = 0;   // calls of ass_render_frame
  uint64_t overlay_render_ SUITE_GUARDED_BY(lock_) = 0;  // renders_ after RenderOverlay's
};
