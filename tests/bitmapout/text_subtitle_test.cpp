// Text subtitles (SubRip, WebVTT, MP4 timed text, ASS styles and positions,
// a SubRip file added to the playback) blended into the delivered bitmaps
// where their style puts them, during their time only, converting at
// display and on decode.

#include <string>
#include <vector>

#include "tests/bitmapout/bitmap_player_rig.h"
#include "tests/support/text_subtitle_clip.h"

using namespace text_subtitle_clip;

namespace {

// One delivered picture: its time and each expectation's pixel count.
struct TJudgedPicture {
  int64_t PtsMs = 0;
  std::vector<int> Counts;
};

}  // namespace

class BitmapTextSubtitleTest : public BitmapPlayerTest {
 protected:
  void SetUp() override {
    BitmapPlayerTest::SetUp();
    ASSERT_TRUE(FFLoader().LoadLib(libASS)) << FFLoader().LastErrorMessage();
  }

  // Plays the case to its end (opened paused, the subtitle file added, then
  // resumed) and records what every bitmap shows.
  std::vector<TJudgedPicture> PlayCase(const TTextCase& c, bool onDecode) {
    std::vector<TJudgedPicture> judged;
    std::mutex lock;
    Player().SetConvertOnDecode(onDecode);
    Player().SetFrameDrop(0);
    Player().OnDisplayVideo = [&](TFFBasePlayer*, TBitmap* bitmap, float, int64_t pts) {
      TJudgedPicture picture;
      picture.PtsMs = pts / 1000;
      auto pixel = [bitmap](int x, int y) { return PixelOf(*bitmap, x, y); };
      for (const TExpectation& e : c.Expect)
        picture.Counts.push_back(CountColour(pixel, e.Region, e.Colour));
      std::lock_guard<std::mutex> guard(lock);
      judged.push_back(picture);
    };
    EXPECT_FALSE(c.Clip.empty()) << "the clip could not be made";
    if (c.Clip.empty() || !Player().Open(c.Clip, true)) return judged;
    EXPECT_TRUE(WaitUntil([&] { return !Player().Tracks().empty(); }))
        << Player().LastErrorMessage();
    if (!c.SubtitleFile.empty()) {
      const int index = Player().AddSubtitleFile(c.SubtitleFile);
      EXPECT_GE(index, 0) << Player().LastErrorMessage();
      EXPECT_EQ(Player().SubtitleStreamIndex(), index);
    }
    EXPECT_GE(Player().SubtitleStreamIndex(), 0);
    Player().TogglePause();
    EXPECT_TRUE(WaitForEnd());
    Player().Stop(true);
    std::lock_guard<std::mutex> guard(lock);
    return judged;
  }
};

TEST_F(BitmapTextSubtitleTest, TextShowsWhereItsStyleSaysDuringItsTimeOnly) {
  for (const TTextCase& c : TextCases()) {
    for (const bool onDecode : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (onDecode ? ", ConvertOnDecode" : ", at display"));
      Restart();
      const std::vector<TJudgedPicture> pictures = PlayCase(c, onDecode);
      std::vector<int> shownSeen(c.Expect.size(), 0);
      for (const TJudgedPicture& p : pictures) {
        for (size_t i = 0; i < c.Expect.size(); ++i) {
          bool shown = false;
          if (!Judged(c.Expect[i], p.PtsMs, 40, shown)) continue;
          if (shown) {
            ++shownSeen[i];
            EXPECT_GE(p.Counts[i], kShownPixels) << c.Expect[i].What << " missing at " << p.PtsMs;
          } else {
            EXPECT_EQ(p.Counts[i], 0) << c.Expect[i].What << " shown at " << p.PtsMs;
          }
        }
      }
      for (size_t i = 0; i < c.Expect.size(); ++i) {
        if (c.Expect[i].Times.empty()) continue;
        EXPECT_GT(shownSeen[i], 5) << c.Expect[i].What;
      }
    }
  }
}

// While paused, the picture on screen is delivered again when the text due
// at its time changes: a subtitle file added while paused shows at once, and
// switching the subtitles off and on takes the text away and back (also
// when the picture was converted on decode with the text in it).
TEST_F(BitmapTextSubtitleTest, PausedPictureFollowsTextThatStartsOrEnds) {
  for (const bool onDecode : {false, true}) {
    SCOPED_TRACE(onDecode ? "ConvertOnDecode" : "at display");
    Restart();
    std::mutex lock;
    int delivered = 0, lastCount = -1;
    Player().SetConvertOnDecode(onDecode);
    Player().OnDisplayVideo = [&](TFFBasePlayer*, TBitmap* bitmap, float, int64_t) {
      auto pixel = [bitmap](int x, int y) { return PixelOf(*bitmap, x, y); };
      const int count = CountColour(pixel, kBottomBand, TTextColour::kWhite);
      std::lock_guard<std::mutex> guard(lock);
      ++delivered;
      lastCount = count;
    };
    auto shows = [&](bool text) {
      return WaitUntil([&] {
        std::lock_guard<std::mutex> guard(lock);
        return delivered > 0 && (text ? lastCount >= kShownPixels : lastCount == 0);
      });
    };
    const std::string clip = BareClip();
    ASSERT_FALSE(clip.empty());
    ASSERT_TRUE(Player().Open(clip, true)) << Player().LastErrorMessage();
    ASSERT_TRUE(shows(false)) << "no picture while paused";

    const int index = Player().AddSubtitleFile(SubtitleFromStart());
    ASSERT_GE(index, 0) << Player().LastErrorMessage();
    EXPECT_TRUE(shows(true)) << "the added text did not show while paused";
    Player().SetSubtitleStreamIndex(-1);
    EXPECT_TRUE(shows(false)) << "the text stayed after the subtitles were switched off";
    Player().SetSubtitleStreamIndex(index);
    EXPECT_TRUE(shows(true)) << "the text did not come back";
    EXPECT_EQ(Player().PlayState(), psPause);
    Player().Stop(true);
    Player().OnDisplayVideo = nullptr;
  }
}
