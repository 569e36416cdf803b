// The sound drawn on the audio bitmap: waves and a spectrogram of a tone,
// the size OnMeasureAudioScreen answers (negative: 640 x 480), and the
// default show mode per input.

#include <atomic>
#include <string>
#include <vector>

#include "tests/bitmapout/bitmap_player_rig.h"

namespace {

// What the last OnDisplayAudio showed, copied on the main thread.
struct TAudioPicture {
  int W = 0;
  int H = 0;
  std::vector<TRGB> Pixels;
  int Width() const { return W; }
  int Height() const { return H; }
  TRGB At(int x, int y) const { return Pixels[static_cast<size_t>(y) * W + x]; }
};

}  // namespace

class AudioBitmapTest : public BitmapPlayerTest {
 protected:
  // Answers width x height to OnMeasureAudioScreen and keeps a copy of
  // each audio bitmap delivered.
  void RecordAudio(int width, int height) {
    Player().OnMeasureAudioScreen = [width, height](TFFBasePlayer*, int& w, int& h) {
      w = width;
      h = height;
    };
    Player().OnDisplayAudio = [this](TFFBasePlayer*, TBitmap* bitmap, float aspect, int64_t) {
      TAudioPicture picture;
      picture.W = bitmap->Width();
      picture.H = bitmap->Height();
      for (int y = 0; y < picture.H; ++y)
        for (int x = 0; x < picture.W; ++x) picture.Pixels.push_back(PixelOf(*bitmap, x, y));
      std::lock_guard<std::mutex> guard(lock_);
      audio_ = picture;
      aspect_ = aspect;
      ++audio_count_;
      on_main_thread_ = on_main_thread_ && IsMainThread();
    };
  }

  TAudioPicture LastAudio() {
    std::lock_guard<std::mutex> guard(lock_);
    return audio_;
  }
  int AudioCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return audio_count_;
  }

  TAudioPicture audio_;  // guarded by lock_
  float aspect_ = 0;     // guarded by lock_
  int audio_count_ = 0;  // guarded by lock_
  bool on_main_thread_ = true;  // guarded by lock_
};

// A 1 kHz mono tone (peak 1/8 of full scale) on a 400 x 300 bitmap. Waves
// (the default with sound): white pixels only within the wave's height
// around the middle row. Spectrogram: grey columns (one channel) with the
// tone bright in its row, 1000 Hz / (44100 Hz / 1024) = bin 23 from the
// bottom.
TEST_F(AudioBitmapTest, WavesAndSpectrogramDrawTheTone) {
  RecordAudio(400, 300);
  Play(Tone4s());
  EXPECT_EQ(VideoStateShowMode(), smWaves);
  ASSERT_TRUE(WaitUntil([&] {
    const TAudioPicture a = LastAudio();
    int white = 0;
    for (const TRGB& c : a.Pixels) white += Near(c, TRGB{255, 255, 255}, 30);
    return a.Width() == 400 && white > 100;
  }));
  TAudioPicture waves = LastAudio();
  ASSERT_EQ(waves.Height(), 300);
  int inside = 0, outside = 0;
  CountLitAroundRow(waves, 150, 18, inside, outside);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
  {
    std::lock_guard<std::mutex> guard(lock_);
    EXPECT_NEAR(aspect_, 400.0f / 300.0f, 1e-4);
    EXPECT_TRUE(on_main_thread_);
  }

  Player().SetShowMode(smRDFT);
  EXPECT_EQ(VideoStateShowMode(), smRDFT);
  const int toneRow = 300 - 1 - 23;
  ASSERT_TRUE(WaitUntil([&] {
    const TAudioPicture a = LastAudio();
    int bright = 0;
    for (int x = 0; x < a.Width(); ++x) bright += a.At(x, toneRow).R > 100;
    return bright > 10;
  }));
  const TAudioPicture spectrum = LastAudio();
  int toneColumns = 0, greyPixels = 0, colouredPixels = 0;
  for (int x = 0; x < spectrum.Width(); ++x) {
    if (spectrum.At(x, toneRow).R <= 100) continue;
    ++toneColumns;
    // Far from the tone the column stays dark.
    EXPECT_LT(spectrum.At(x, 100).R, 60) << x;
    for (int y = 0; y < spectrum.Height(); ++y) {
      const TRGB c = spectrum.At(x, y);
      if (c.R == c.G && c.G == c.B)
        ++greyPixels;
      else
        ++colouredPixels;
    }
  }
  EXPECT_GT(toneColumns, 10);
  EXPECT_EQ(colouredPixels, 0);
  EXPECT_GT(greyPixels, 0);
}

// OnMeasureAudioScreen answering -1 x -1 gives a 640 x 480 bitmap.
TEST_F(AudioBitmapTest, NegativeMeasureGivesTheDefaultSize) {
  RecordAudio(-1, -1);
  Play(Tone4s());
  ASSERT_TRUE(WaitUntil([&] { return AudioCount() > 3; }));
  const TAudioPicture a = LastAudio();
  EXPECT_EQ(a.Width(), 640);
  EXPECT_EQ(a.Height(), 480);
}

// Show mode 0 resolves to waves when there is sound (also with video) and
// to none without sound; a video-only clip then hands out no audio bitmap.
TEST_F(AudioBitmapTest, DefaultShowModeFollowsTheSound) {
  struct TCase {
    std::string name;
    std::string file;
    int mode;
  };
  const TCase cases[] = {
      {"tone", Tone4s(), smWaves},
      {"video and sound", ColourClip(320, 180, 25), smWaves},
      {"video only", MakeMedia("colours_video_only.mkv",
                               "-i '" + ColourClip(320, 180, 25) + "' -an -c copy"),
       smNone},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    RecordAudio(200, 100);
    Play(c.file);
    EXPECT_EQ(VideoStateShowMode(), c.mode);
    Player().SetShowMode(smVideo);
    Player().SetShowMode(smDefault);
    EXPECT_EQ(VideoStateShowMode(), c.mode);
    // A show-mode change hands the (cleared) bitmap over once; drawings
    // follow only with sound. The hand-over is a posted call: served here.
    ServeMainThreadCalls();
    const int before = AudioCount();
    ASSERT_TRUE(WaitUntil([&] { return Player().CurrentPTS() > 800000; }));
    if (c.mode == smNone)
      EXPECT_EQ(AudioCount(), before);
    else
      EXPECT_GT(AudioCount(), before + 3);
  }
}
