#pragma once
// What a player tells about the tracks of the media it plays (Tracks()).

#include <cstdint>
#include <string>

/// The kind of a track.
enum TTrackKind : int32_t {
  tkVideo = 0,       ///< pictures
  tkAudio = 1,       ///< sound
  tkSubtitle = 2,    ///< subtitles (text or bitmap), embedded or from a file
  tkAttachment = 3,  ///< an attached file (a font, a cover)
  tkData = 4,        ///< anything else
};

/// One track of the playing media, as TFFBasePlayer::Tracks() lists it.
struct TTrackInfo {
  /// The index to select the track with (SetVideoStreamIndex,
  /// SetAudioStreamIndex, SetSubtitleStreamIndex): the container's stream
  /// index, or for a subtitle file added to the playback the number of
  /// container streams plus the file's number (0, 1, ...).
  int32_t Index = -1;
  /// What the track carries.
  TTrackKind Kind = tkData;
  /// The codec's short name ("h264", "subrip", "ass", "mov_text", ...).
  std::string Codec;
  /// The language tag of the track ("eng", "fre", ...), empty when unknown.
  std::string Language;
  /// The track's title, empty when it has none (for a subtitle file: the
  /// file's name).
  std::string Title;
  /// The container marks the track as a default choice.
  bool Default = false;
  /// The container marks the track as forced (subtitles shown even when
  /// subtitles are off).
  bool Forced = false;
  /// Text subtitles (drawn with libass) rather than bitmap subtitles.
  bool Text = false;
  /// A subtitle file added with AddSubtitleFile, not a container stream.
  bool External = false;
  /// The track is the one playing (or shown) now.
  bool Selected = false;
};
