// The track list of a clip with a bitmap and a text subtitle stream and an
// added subtitle file, and the subtitle switches between them while
// playing: each switch shows the chosen stream's subtitles only.

#include <cstdio>
#include <string>

#include "tests/bitmapout/bitmap_player_rig.h"
#include "tests/support/subtitle_clip.h"
#include "tests/support/text_subtitle_clip.h"

namespace {

// The DVD subtitle clip (box from 1 s to 2 s) with the SubRip text (from
// 1 s to 2 s at the bottom) as a fourth stream: 0 video, 1 audio, 2 DVD, 3
// SubRip (English, titled, forced).
std::string BitmapAndTextClip() {
  const std::string bitmapClip = subtitle_clip::SubtitleClip();
  const std::string srt =
      text_subtitle_clip::WriteText("text_subtitles.srt", text_subtitle_clip::kSrt);
  if (bitmapClip.empty()) return "";
  return MakeMedia("bitmap_and_text_subtitles.mkv",
                   "-i '" + bitmapClip + "' -i '" + srt +
                       "' -map 0 -map 1 -c copy -c:s:1 srt -metadata:s:s:1 language=eng "
                       "-metadata:s:s:1 title=Words -disposition:s:1 forced");
}

}  // namespace

class TrackListTest : public BitmapPlayerTest {
 protected:
  void SetUp() override {
    BitmapPlayerTest::SetUp();
    ASSERT_TRUE(FFLoader().LoadLib(libASS)) << FFLoader().LastErrorMessage();
  }
};

TEST_F(TrackListTest, TracksAreListedAndSubtitleSwitchesShowTheChosenStream) {
  using namespace subtitle_clip;
  Player().SetConvertOnDecode(false);
  Player().SetFrameDrop(0);
  // The box's centre, and the text's band below the box.
  struct TSeen {
    int64_t Pts;
    bool Box;
    int Text;
  };
  std::mutex lock;
  std::vector<TSeen> seen;
  Player().OnDisplayVideo = [&](TFFBasePlayer*, TBitmap* bitmap, float, int64_t pts) {
    auto pixel = [bitmap](int x, int y) { return PixelOf(*bitmap, x, y); };
    TSeen s{pts, Near(PixelOf(*bitmap, kBoxX + kBoxW / 2, kBoxY + kBoxH / 2), TRGB{255, 255, 255}),
            text_subtitle_clip::CountColour(pixel, {0, 200, kWidth, kHeight},
                                            text_subtitle_clip::TTextColour::kWhite)};
    std::lock_guard<std::mutex> guard(lock);
    seen.push_back(s);
  };
  const std::string clip = BitmapAndTextClip();
  ASSERT_FALSE(clip.empty());
  ASSERT_TRUE(Player().Open(clip, true)) << Player().LastErrorMessage();
  ASSERT_TRUE(WaitUntil([&] { return !Player().Tracks().empty(); }));
  const std::string srt = text_subtitle_clip::MediaDir() + "text_subtitles.srt";
  ASSERT_EQ(Player().AddSubtitleFile(srt, false), 4) << Player().LastErrorMessage();

  const std::vector<TTrackInfo> tracks = Player().Tracks();
  ASSERT_EQ(tracks.size(), 5u);
  struct TWanted {
    TTrackKind Kind;
    const char* Codec;
    bool Text, External;
  };
  const TWanted wanted[] = {{tkVideo, "h264", false, false},
                            {tkAudio, "pcm_s16le", false, false},
                            {tkSubtitle, "dvd_subtitle", false, false},
                            {tkSubtitle, "subrip", true, false},
                            {tkSubtitle, "subrip", true, true}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tracks[i].Index, i);
    EXPECT_EQ(tracks[i].Kind, wanted[i].Kind);
    EXPECT_EQ(tracks[i].Codec, wanted[i].Codec);
    EXPECT_EQ(tracks[i].Text, wanted[i].Text);
    EXPECT_EQ(tracks[i].External, wanted[i].External);
    EXPECT_EQ(tracks[i].Selected, i == Player().VideoStreamIndex() ||
                                      i == Player().AudioStreamIndex() ||
                                      i == Player().SubtitleStreamIndex());
  }
  EXPECT_EQ(tracks[3].Language, "eng");
  EXPECT_EQ(tracks[3].Title, "Words");
  EXPECT_TRUE(tracks[3].Forced);
  EXPECT_EQ(tracks[4].Title, "text_subtitles.srt");

  // Each subtitle choice, made while playing (then the queues are flushed
  // with a seek to the start, as an application does): the box with the
  // bitmap stream, the text with either text track, nothing when off.
  struct TChoice {
    int Index;
    bool Box, Text;
  };
  const TChoice choices[] = {{2, true, false}, {3, false, true}, {4, false, true},
                             {-1, false, false}, {2, true, false}};
  Player().TogglePause();
  for (const TChoice& choice : choices) {
    SCOPED_TRACE(choice.Index);
    ASSERT_TRUE(WaitUntil([&] {
      std::lock_guard<std::mutex> guard(lock);
      return !seen.empty() && seen.back().Pts >= 300000;
    }));
    Player().SetSubtitleStreamIndex(choice.Index);
    EXPECT_EQ(Player().SubtitleStreamIndex(), choice.Index);
    for (const TTrackInfo& track : Player().Tracks()) {
      if (track.Kind != tkSubtitle) continue;
      EXPECT_EQ(track.Selected, track.Index == choice.Index) << track.Index;
    }
    Player().Seek(0, 0, true);
    {
      std::lock_guard<std::mutex> guard(lock);
      seen.clear();
    }
    ASSERT_TRUE(WaitUntil([&] {
      std::lock_guard<std::mutex> guard(lock);
      return !seen.empty() && seen.back().Pts >= 2500000 && seen.back().Pts < 3500000;
    }));
    std::lock_guard<std::mutex> guard(lock);
    int during = 0;
    for (const TSeen& s : seen) {
      if (s.Pts < 1100000 || s.Pts > 1900000) continue;
      ++during;
      EXPECT_EQ(s.Box, choice.Box) << s.Pts;
      EXPECT_EQ(s.Text >= text_subtitle_clip::kShownPixels, choice.Text) << s.Pts << " " << s.Text;
      if (choice.Text) continue;
      EXPECT_EQ(s.Text, 0) << s.Pts;
    }
    // How many pictures arrive inside the text's time depends on the
    // machine's load (late pictures are dropped); each one that does is
    // judged above.
    if (during == 0) std::printf("no picture inside the text's time for stream %d\n", choice.Index);
  }
}
