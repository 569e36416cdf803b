// Show modes of the SDL player: waves and a spectrogram drawn from the
// sound, the default mode per input, and the mode cycle.

#include <string>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "tests/sdlout/window_rig.h"

namespace {

// Opens `file` in the widget and waits until the video state exists.
void OpenIn(TCustomPlayer& player, TVideoWindow& window, const std::string& file) {
  window.Widget().SetPlayer(&player);
  ASSERT_TRUE(player.Open(file, window.Widget().Handle(), false)) << player.LastErrorMessage();
  ASSERT_TRUE(WaitUntil([&] { return EngineOf(player).CurrentVideoState() != nullptr; }))
      << player.LastErrorMessage();
}

// The columns of a spectrogram that show `bin` (one bin is 44100 Hz / 1024,
// counted from the bottom) bright.
int BrightColumnsAtBin(const TShot& s, int bin) {
  int bright = 0;
  for (int x = 0; x < s.Width(); ++x) bright += s.At(x, s.Height() - 1 - bin).R > 100;
  return bright;
}

}  // namespace

// A 1 kHz mono tone (peak 1/8 of full scale) in a 400 x 300 window. Waves
// (the default without video): one lane, white pixels within the wave's
// height around the middle row and nothing elsewhere. Spectrogram: grey
// columns (one channel: red = green = blue) with the tone bright in its
// frequency row, 1000 Hz / (44100 Hz / 1024) = bin 23, counted from the
// bottom.
TEST_F(SDLWindowTest, WavesAndSpectrogramDrawTheTone) {
  TVideoWindow window(1, 400, 300);
  OpenIn(Player(), window, Tone4s());
  const uintptr_t handle = window.Widget().Handle();
  EXPECT_EQ(VideoStateShowMode(), smWaves);

  // h2 = 300 * 9 / 20 = 135; the peak is 4096 * 135 >> 15 = 16 rows.
  const TShot waves = WaitForShot(handle, [](const TShot& s) {
    int white = 0;
    for (int x = 0; x < s.Width(); ++x)
      for (int y = 0; y < s.Height(); ++y) white += Near(s.At(x, y), TRGB{255, 255, 255}, 30);
    return white > 100;
  });
  int inside = 0, outside = 0;
  CountLitAroundRow(waves, 150, 18, inside, outside);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);

  Player().SetShowMode(smRDFT);
  EXPECT_EQ(VideoStateShowMode(), smRDFT);
  const int toneRow = 300 - 1 - 23;
  const TShot spectrum = WaitForShot(handle, [&](const TShot& s) {
    int bright = 0;
    for (int x = 0; x < s.Width(); ++x) bright += s.At(x, toneRow).R > 100;
    return bright > 10;
  });
  int columns = 0, colouredPixels = 0, brightFarFromTone = 0;
  for (int x = 0; x < spectrum.Width(); ++x) {
    const TRGB tone = spectrum.At(x, toneRow);
    if (tone.R <= 100) continue;
    ++columns;
    for (int y = 0; y < spectrum.Height(); ++y) {
      const TRGB c = spectrum.At(x, y);
      if (std::abs(c.R - c.G) > 8 || std::abs(c.B - (c.R + c.G) / 2) > 8) ++colouredPixels;
      if (std::abs(y - toneRow) > 40 && c.R > 100) ++brightFarFromTone;
    }
  }
  EXPECT_GT(columns, 10);
  EXPECT_EQ(colouredPixels, 0) << "a mono spectrogram is grey";
  EXPECT_EQ(brightFarFromTone, 0);
}

// Switching the audio track closes the old track's output while the
// spectrogram is drawn; the drawing goes on with the new track's tone
// (2 kHz: bin 46) and its transform stays valid throughout.
TEST_F(SDLWindowTest, SpectrogramFollowsAnAudioTrackSwitch) {
  TVideoWindow window(1, 400, 300);
  OpenIn(Player(), window, TwoTones6s());
  const uintptr_t handle = window.Widget().Handle();
  Player().SetShowMode(smRDFT);
  const TShot before =
      WaitForShot(handle, [](const TShot& s) { return BrightColumnsAtBin(s, 23) > 10; });
  ASSERT_GT(BrightColumnsAtBin(before, 23), 10);

  Player().SetAudioStreamIndex(1);
  EXPECT_EQ(Player().AudioStreamIndex(), 1) << Player().LastErrorMessage();
  const TShot after =
      WaitForShot(handle, [](const TShot& s) { return BrightColumnsAtBin(s, 46) > 10; });
  EXPECT_GT(BrightColumnsAtBin(after, 46), 10);
}

// SetShowMode(0) resolves per input (video: pictures; sound only: waves);
// mode 4 shows only the background; CycleShowMode goes 3 -> 4 -> 1 and the
// picture comes back.
TEST_F(SDLWindowTest, ShowModeDefaultsAndCycle) {
  {
    TVideoWindow window(1, 320, 180);
    OpenIn(Player(), window, Tone4s());
    Player().SetShowMode(smDefault);
    EXPECT_EQ(VideoStateShowMode(), smWaves);
    Player().Stop(true);
  }
  TVideoWindow window(1, 320, 180);
  PlayIn(window, ColourClip(320, 180, 25));
  const uintptr_t handle = window.Widget().Handle();
  Player().SetShowMode(smDefault);
  EXPECT_EQ(VideoStateShowMode(), smVideo);

  Player().SetShowMode(smRDFT);
  Player().CycleShowMode();
  EXPECT_EQ(VideoStateShowMode(), smNone);
  EXPECT_EQ(Player().ShowMode(), smNone);
  const TShot none = WaitForShot(handle, [](const TShot& s) {
    return ColourIndex(s.At(160, 90)) == -1 && ColourIndex(s.At(10, 10)) == -1;
  });
  EXPECT_EQ(ColourIndex(none.At(160, 90)), -1) << Describe(none.At(160, 90));

  Player().CycleShowMode();
  EXPECT_EQ(VideoStateShowMode(), smVideo);
  const TShot video =
      WaitForShot(handle, [](const TShot& s) { return ColourIndex(s.At(160, 90)) >= 0; });
  EXPECT_GE(ColourIndex(video.At(160, 90)), 0) << Describe(video.At(160, 90));
}
