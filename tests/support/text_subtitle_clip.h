#pragma once
// Clips with text subtitles, made with the ffmpeg command-line tool from
// subtitle files the tests write: 4 s of a blue 640 x 360 picture with a
// tone, and a subtitle track of one format (SubRip and WebVTT in Matroska,
// ASS with two styles and a positioned line in Matroska, MP4 timed text),
// or the SubRip file alone beside the clip for the external-file path. Each
// case names where its text must show, in which colour and when, and where
// it must never show. Needs TEST_BINARY_DIR.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/make_media.h"
#include "tests/support/rgb.h"

namespace text_subtitle_clip {

inline constexpr int kWidth = 640, kHeight = 360;

// A region of the picture, in picture pixels.
struct TRegion {
  int Left, Top, Right, Bottom;
};
inline constexpr TRegion kTopBand{0, 0, kWidth, kHeight * 3 / 10};
inline constexpr TRegion kBottomBand{0, kHeight * 7 / 10, kWidth, kHeight};
// Where the positioned line's top left corner sits (\an7\pos(40,150)).
inline constexpr TRegion kPositioned{30, 140, 330, 220};

enum class TTextColour { kWhite, kYellow, kRed };

// Whether a pixel has the text colour (the clip's background is blue, the
// outline black).
inline bool HasColour(const TRGB& c, TTextColour colour) {
  switch (colour) {
    case TTextColour::kWhite: return c.R > 170 && c.G > 170 && c.B > 170;
    case TTextColour::kYellow: return c.R > 170 && c.G > 170 && c.B < 110;
    case TTextColour::kRed: return c.R > 170 && c.G < 90 && c.B < 110;
  }
  return false;
}

// Pixels of `colour` in `region`; pixel(x, y) reads the picture.
inline int CountColour(const std::function<TRGB(int, int)>& pixel, const TRegion& region,
                       TTextColour colour) {
  int count = 0;
  for (int y = region.Top; y < region.Bottom; ++y)
    for (int x = region.Left; x < region.Right; ++x) count += HasColour(pixel(x, y), colour);
  return count;
}

// A time the text shows, ms of the media.
struct TShowTime {
  int FromMs, ToMs;
};

// Text of `colour` in `region` at the times given; never without times.
struct TExpectation {
  const char* What;
  TRegion Region;
  TTextColour Colour;
  std::vector<TShowTime> Times;
};

// Text shows with at least this many pixels of its colour; text absent
// leaves none.
inline constexpr int kShownPixels = 25;

// One clip: its file and what must be seen. External: the clip has no
// subtitle stream; SubtitleFile is to be added to the playback.
struct TTextCase {
  const char* Name;
  std::string Clip;
  std::string SubtitleFile;
  std::vector<TExpectation> Expect;
};

inline std::string MediaDir() { return std::string(TEST_BINARY_DIR) + "/util_media/"; }

// Writes `text` to util_media/<name> once (complete before it appears under
// its name, as MakeMedia's files) and returns the path.
inline std::string WriteText(const std::string& name, const std::string& text) {
  namespace fs = std::filesystem;
  const std::string path = MediaDir() + name;
  if (fs::exists(path)) return path;
  fs::create_directories(MediaDir());
  const std::string part = MediaDir() + "part" + std::to_string(::getpid()) + "-" + name;
  std::ofstream(part, std::ios::binary) << text;
  fs::rename(part, path);
  return path;
}

inline const char* kSrt =
    "1\n00:00:01,000 --> 00:00:02,000\nHELLO SUBTITLES\n\n"
    "2\n00:00:02,500 --> 00:00:03,500\nSECOND LINE\n";
inline const char* kVtt =
    "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nHELLO SUBTITLES\n\n"
    "00:00:02.500 --> 00:00:03.500\nSECOND LINE\n";
inline const char* kAss =
    "[Script Info]\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 360\n"
    "ScaledBorderAndShadow: yes\n\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
    "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
    "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
    "Style: Top,DejaVu Sans,40,&H0000FFFF,&H0000FFFF,&H00000000,&H00000000,-1,0,0,0,100,100,"
    "0,0,1,2,0,8,10,10,10,1\n"
    "Style: Bottom,DejaVu Sans,40,&H000000FF,&H000000FF,&H00000000,&H00000000,-1,0,0,0,100,"
    "100,0,0,1,2,0,2,10,10,10,1\n"
    "Style: Free,DejaVu Sans,40,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,-1,0,0,0,100,100,"
    "0,0,1,2,0,2,10,10,10,1\n\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:01.00,0:00:02.00,Top,,0,0,0,,TOP YELLOW\n"
    "Dialogue: 0,0:00:01.00,0:00:02.00,Bottom,,0,0,0,,BOTTOM RED\n"
    "Dialogue: 0,0:00:02.50,0:00:03.50,Free,,0,0,0,,{\\an7\\pos(40,150)}PLACED\n";

// 4 s of blue with a tone and the subtitle file `subtitles` as a stream of
// `codec` in `name`; "" on failure.
inline std::string ClipWith(const std::string& name, const std::string& subtitles,
                            const std::string& codec) {
  return MakeMedia(name,
                   "-f lavfi -i color=c=blue:s=640x360:r=25:d=4 "
                   "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=4 -i '" +
                       subtitles + "' -map 0 -map 1 -map 2 -c:v libx264 -preset ultrafast "
                       "-pix_fmt yuv420p -c:a aac -c:s " + codec + " -metadata:s:s:0 language=eng");
}

// The bottom-centre default style of SubRip, WebVTT and timed text: white
// text low in the picture from 1 s to 2 s and from 2.5 s to 3.5 s, none at
// the top.
inline std::vector<TExpectation> DefaultStyleExpectations() {
  return {{"bottom text", kBottomBand, TTextColour::kWhite, {{1000, 2000}, {2500, 3500}}},
          {"top text", kTopBand, TTextColour::kWhite, {}}};
}

// A SubRip file whose one line shows from the start nearly to the end, and
// the clip without subtitles it is added to: the picture a paused playback
// shows first is inside its time.
inline const char* kSrtFromStart = "1\n00:00:00,000 --> 00:00:03,900\nPAUSED TEXT\n";
inline std::string SubtitleFromStart() { return WriteText("text_from_start.srt", kSrtFromStart); }
inline std::string BareClip() {
  return MakeMedia("text_bare.mkv",
                   "-f lavfi -i color=c=blue:s=640x360:r=25:d=4 "
                   "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=4 "
                   "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac");
}

inline std::vector<TTextCase> TextCases() {
  const std::string srt = WriteText("text_subtitles.srt", kSrt);
  const std::string vtt = WriteText("text_subtitles.vtt", kVtt);
  const std::string ass = WriteText("text_subtitles.ass", kAss);
  std::vector<TTextCase> cases;
  cases.push_back({"SubRip", ClipWith("text_srt.mkv", srt, "srt"), "", DefaultStyleExpectations()});
  cases.push_back({"WebVTT", ClipWith("text_vtt.mkv", vtt, "webvtt"), "",
                   DefaultStyleExpectations()});
  cases.push_back({"timed text", ClipWith("text_tx3g.mp4", srt, "mov_text"), "",
                   DefaultStyleExpectations()});
  cases.push_back({"ASS",
                   ClipWith("text_ass.mkv", ass, "ass"),
                   "",
                   {{"yellow top style", kTopBand, TTextColour::kYellow, {{1000, 2000}}},
                    {"red bottom style", kBottomBand, TTextColour::kRed, {{1000, 2000}}},
                    {"positioned line", kPositioned, TTextColour::kWhite, {{2500, 3500}}},
                    {"yellow low", kBottomBand, TTextColour::kYellow, {}},
                    {"red high", kTopBand, TTextColour::kRed, {}}}});
  const std::string bare = BareClip();
  cases.push_back({"external SubRip", bare, srt, DefaultStyleExpectations()});
  return cases;
}

// Whether the picture at ptsMs may be judged for `e` (marginMs away from
// the edges of its times), and then whether the text must show.
inline bool Judged(const TExpectation& e, int64_t ptsMs, int marginMs, bool& shown) {
  bool nearEdge = false;
  for (const TShowTime& t : e.Times) {
    if (ptsMs >= t.FromMs + marginMs && ptsMs <= t.ToMs - marginMs) {
      shown = true;
      return true;
    }
    if (ptsMs > t.FromMs - marginMs && ptsMs < t.ToMs + marginMs) nearEdge = true;
  }
  shown = false;
  return !nearEdge;
}

}  // namespace text_subtitle_clip
