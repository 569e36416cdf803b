// Text subtitles (SubRip, WebVTT, MP4 timed text, ASS styles and positions,
// a SubRip file added to the playback) drawn over the picture on screen
// where their style puts them, during their time only.

#include <string>
#include <utility>
#include <vector>

#include "tests/sdlout/window_rig.h"
#include "tests/support/text_subtitle_clip.h"

using namespace text_subtitle_clip;

TEST_F(SDLWindowTest, TextSubtitlesShowWhereTheirStyleSaysDuringTheirTimeOnly) {
  ASSERT_TRUE(FFLoader().LoadLib(libASS)) << FFLoader().LastErrorMessage();
  for (const TTextCase& c : TextCases()) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    TVideoWindow window(1, kWidth, kHeight);
    // Opened paused: the subtitle file is added before the text is due.
    PlayIn(window, c.Clip, 0, true);
    if (!c.SubtitleFile.empty()) {
      ASSERT_GE(Player().AddSubtitleFile(c.SubtitleFile), 0) << Player().LastErrorMessage();
    }
    ASSERT_GE(Player().SubtitleStreamIndex(), 0);
    Player().TogglePause();
    const uintptr_t handle = window.Widget().Handle();

    std::vector<int> shownSeen(c.Expect.size(), 0);
    std::string mismatches;
    // The picture the player names as current may still be on its way to
    // the screen, which then shows the one before it: the earlier of the
    // two is at least the last other picture named before this grab.
    int64_t current = -1, previous = -1;
    auto note = [&](int64_t pts) {
      if (pts != current) previous = std::exchange(current, pts);
    };
    WaitUntil([&] {
      note(DisplayedPts());
      const int64_t before = previous >= 0 ? previous : current;
      const TShot shot = Grab(handle);
      note(DisplayedPts());
      const int64_t after = current;
      if (shot.Empty() || shot.Width() < kWidth || shot.Height() < kHeight) return false;
      auto pixel = [&shot](int x, int y) { return shot.At(x, y); };
      for (size_t i = 0; i < c.Expect.size(); ++i) {
        bool shownBefore = false, shownAfter = false;
        // The picture on screen during the grab (from the earliest it can
        // be to the latest): judged when the text was due (or not) all
        // along.
        if (!Judged(c.Expect[i], before / 1000, 60, shownBefore) ||
            !Judged(c.Expect[i], after / 1000, 60, shownAfter) || shownBefore != shownAfter)
          continue;
        // Text must never show outside its time. Inside it, the subtitle
        // decoder may come a few pictures late on a busy machine: a missing
        // text counts only well inside its time.
        const int count = CountColour(pixel, c.Expect[i].Region, c.Expect[i].Colour);
        bool wellInside = false;
        if (!shownBefore) {
          if (count != 0)
            mismatches += std::string(c.Expect[i].What) + " shown at " +
                          std::to_string(before / 1000) + " ms (" + std::to_string(count) +
                          " pixels); ";
        } else if (count >= kShownPixels) {
          ++shownSeen[i];
        } else if (Judged(c.Expect[i], before / 1000, 250, wellInside) && wellInside) {
          mismatches += std::string(c.Expect[i].What) + " missing at " +
                        std::to_string(before / 1000) + " ms (" + std::to_string(count) +
                        " pixels); ";
        }
      }
      return after >= 3600000 || Player().PlayState() == psEnd;
    });
    EXPECT_EQ(mismatches, "");
    for (size_t i = 0; i < c.Expect.size(); ++i) {
      if (c.Expect[i].Times.empty()) continue;
      EXPECT_GE(shownSeen[i], 1) << c.Expect[i].What;
    }
  }
}

// While paused, the window is drawn again when the text due at the shown
// picture's time changes: a subtitle file added while paused shows at once,
// and switching the subtitles off and on takes the text away and back.
TEST_F(SDLWindowTest, PausedPictureFollowsTextThatStartsOrEnds) {
  ASSERT_TRUE(FFLoader().LoadLib(libASS)) << FFLoader().LastErrorMessage();
  TVideoWindow window(1, kWidth, kHeight);
  PlayIn(window, BareClip(), 0, true);
  const uintptr_t handle = window.Widget().Handle();
  auto shows = [&](bool text) {
    return WaitUntil([&] {
      const TShot shot = Grab(handle);
      if (shot.Empty() || shot.Width() < kWidth || shot.Height() < kHeight) return false;
      const int count =
          CountColour([&shot](int x, int y) { return shot.At(x, y); }, kBottomBand,
                      TTextColour::kWhite);
      return text ? count >= kShownPixels : count == 0;
    });
  };
  ASSERT_TRUE(shows(false));
  const int index = Player().AddSubtitleFile(SubtitleFromStart());
  ASSERT_GE(index, 0) << Player().LastErrorMessage();
  EXPECT_TRUE(shows(true)) << "the added text did not show while paused";
  Player().SetSubtitleStreamIndex(-1);
  EXPECT_TRUE(shows(false)) << "the text stayed after the subtitles were switched off";
  Player().SetSubtitleStreamIndex(index);
  EXPECT_TRUE(shows(true)) << "the text did not come back";
  EXPECT_EQ(Player().PlayState(), psPause);
}
