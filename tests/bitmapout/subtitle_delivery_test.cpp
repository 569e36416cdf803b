// Bitmap (DVD) subtitles blended into the delivered bitmaps during their
// display time only, converting at display and on decode.

#include <string>

#include "tests/bitmapout/bitmap_player_rig.h"
#include "tests/support/subtitle_clip.h"

using namespace subtitle_clip;

TEST_F(BitmapPlayerTest, BitmapSubtitleIsBlendedDuringItsDisplayTime) {
  for (const bool onDecode : {false, true}) {
    SCOPED_TRACE(onDecode ? "ConvertOnDecode" : "convert at display");
    Restart();
    Player().SetConvertOnDecode(onDecode);
    // Every picture is delivered, late or not: the test is about content.
    Player().SetFrameDrop(0);
    RecordPictures(kBoxX + kBoxW / 2, kBoxY + kBoxH / 2);
    Play(SubtitleClip());
    ASSERT_GE(Player().SubtitleStreamIndex(), 0);
    ASSERT_TRUE(WaitUntil([&] {
      const auto pictures = Pictures();
      return !pictures.empty() && pictures.back().Pts >= 2600000;
    })) << Player().LastErrorMessage();

    // Before, during and after the subtitle's time (1 s to 2 s; the picture
    // at 2 s still shows it).
    int seen[3] = {0, 0, 0};
    for (const TDeliveredPicture& p : Pictures()) {
      EXPECT_TRUE(Near(p.Centre, kBlue)) << p.Pts << " " << Describe(p.Centre);
      int phase = -1;
      if (p.Pts < 990000) phase = 0;
      if (p.Pts >= 1000000 && p.Pts < 1990000) phase = 1;
      if (p.Pts >= 2040000) phase = 2;
      if (phase < 0) continue;
      const bool white = Near(p.Probe, TRGB{255, 255, 255});
      EXPECT_EQ(white, phase == 1) << "at " << p.Pts << " µs the box shows " << Describe(p.Probe);
      ++seen[phase];
    }
    for (int phase = 0; phase < 3; ++phase) EXPECT_GT(seen[phase], 5) << phase;
  }
}
