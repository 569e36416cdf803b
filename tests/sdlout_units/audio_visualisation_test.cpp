// Waves and spectrogram drawn from a filled sample ring onto a software
// renderer: lanes and separators per channel count, the colours of a
// spectrogram column, the transform size per height, the column's scrolling
// and the start index the drawing takes in the ring.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"
#include "binding/sdl2_slots.h"
#include "mediasuite/player.h"
#include "engine/open/video_state.h"
#include "sdlout/audio_visualisation.h"
#include "tests/sdlout_units/software_canvas.h"
#include "platform/locks.h"
#include "tests/support/log_capture.h"

namespace {

const TRGB kWhite{255, 255, 255};
const TRGB kBlue{0, 0, 255};
const TRGB kBlack{0, 0, 0};

// Sample of channel `ch` at frame `n` of the ring.
using SampleFn = std::function<int16_t(int ch, int n)>;

class VisualisationTest : public SoftwareCanvasTest {
 protected:
  void SetUp() override {
    SoftwareCanvasTest::SetUp();
    is_ = std::make_unique<TVideoState>();
    is_->Visualisation.RingRate = 48000;
    UseCanvasSize();
    params_.Renderer = renderer_;
    params_.RenderLock = &render_lock_;
  }
  void TearDown() override {
    if (texture_) slot::SDL_DestroyTexture(texture_);
    is_.reset();
    SoftwareCanvasTest::TearDown();
  }

  void UseCanvasSize() {
    is_->Display.Width = width_;
    is_->Display.Height = height_;
  }

  // Fills the whole ring as the audio callback leaves it: a continuous
  // stream, channels interleaved, whose next frame would start at the ring
  // index. Frame numbers count back from there (-1 is the newest frame).
  void Fill(int channels, const SampleFn& sample) {
    is_->Visualisation.RingChannels = channels;
    const int index = is_->Visualisation.SampleArrayIndex.load();
    for (int back = 1; back <= kSampleArraySize; ++back) {
      const int position = (index - back + kSampleArraySize) % kSampleArraySize;
      const int ch = ((-back) % channels + channels) % channels;
      const int frame = (-back - ch) / channels;
      is_->Visualisation.SampleArray[position].store(sample(ch, frame));
    }
  }

  void Draw(int showMode) {
    is_->Display.ShowMode = static_cast<TShowMode>(showMode);
    params_.Renderer = renderer_;
    Clear();
    DisplayAudio(*is_, texture_, params_);
    Snapshot();
  }

  // Rows of column x that are lit with `color`.
  std::vector<int> RowsOf(int x, const TRGB& color) const {
    std::vector<int> rows;
    for (int y = 0; y < height_; ++y)
      if (At(x, y) == color) rows.push_back(y);
    return rows;
  }

  std::unique_ptr<TVideoState> is_;
  TAudioDisplayParams params_;
  TCriticalSection render_lock_;
  SDL_Texture* texture_ = nullptr;
};

int16_t Sine(int n, double periodFrames, double amplitude = 12000) {
  return static_cast<int16_t>(std::lrint(amplitude * std::sin(2 * M_PI * n / periodFrames)));
}

TEST_F(VisualisationTest, WavesDrawOneLanePerChannelWithSeparators) {
  // Constant levels: half scale on even channels, minus half scale on odd
  // ones. A positive sample's bar hangs down from its lane's middle line, a
  // negative one stands on it.
  for (int channels : {1, 2, 6}) {
    SCOPED_TRACE(channels);
    const auto level = [](int ch) { return ch % 2 ? -16384 : 16384; };
    Fill(channels, [&](int ch, int) { return static_cast<int16_t>(level(ch)); });
    Draw(smWaves);
    const int h = height_ / channels;
    std::vector<int> waveRows, separatorRows;
    int litPerColumn = channels - 1;
    for (int ch = 0; ch < channels; ++ch) {
      const int middle = ch * h + h / 2;
      const int y = (level(ch) * (h * 9 / 20)) >> 15;
      ASSERT_GE(std::abs(y), 2);
      const int top = y < 0 ? middle + y : middle;
      for (int r = top; r < top + std::abs(y); ++r) waveRows.push_back(r);
      litPerColumn += std::abs(y);
      if (ch > 0) separatorRows.push_back(ch * h);
    }
    for (int x : {0, width_ / 2, width_ - 1}) {
      EXPECT_EQ(RowsOf(x, kWhite), waveRows) << "column " << x;
      EXPECT_EQ(RowsOf(x, kBlue), separatorRows) << "column " << x;
    }
    EXPECT_EQ(Lit(), width_ * litPerColumn);
  }
}

TEST_F(VisualisationTest, WavesFollowTheColoursGiven) {
  params_.WaveColor = {10, 200, 30};
  params_.SeparatorColor = {200, 20, 20};
  Fill(2, [](int, int) { return static_cast<int16_t>(20000); });
  Draw(smWaves);
  EXPECT_EQ(At(5, height_ / 4 + 1), (TRGB{10, 200, 30}));
  EXPECT_EQ(At(5, height_ / 2), (TRGB{200, 20, 20}));
}

struct ColumnCase {
  const char* Name;
  int Channels;
  SampleFn Sample;
  // Expected relation of the column's colours.
  std::function<void(const TRGB&)> Check;
};

TEST_F(VisualisationTest, SpectrogramColumnColoursFollowTheFirstTwoChannels) {
  // 2 x nb freq = 512 samples per transform at height 240; a period of 32
  // frames puts the tone in bin 16, 16 rows above the bottom.
  const double period = 32;
  const ColumnCase cases[] = {
      {"mono is grey", 1, [&](int, int n) { return Sine(n, period); },
       [](const TRGB& c) {
         EXPECT_EQ(c.R, c.G);
         EXPECT_EQ(c.B, c.R);
       }},
      {"left only is red", 2, [&](int ch, int n) { return ch == 0 ? Sine(n, period) : int16_t{0}; },
       [](const TRGB& c) {
         EXPECT_EQ(c.G, 0);
         EXPECT_EQ(c.B, c.R / 2);
       }},
      {"right only is green", 2, [&](int ch, int n) { return ch == 1 ? Sine(n, period) : int16_t{0}; },
       [](const TRGB& c) {
         EXPECT_EQ(c.R, 0);
         EXPECT_EQ(c.B, c.G / 2);
       }},
      {"six channels use the first two", 6,
       [&](int ch, int n) { return ch == 1 ? int16_t{0} : Sine(n, period); },
       [](const TRGB& c) {
         EXPECT_EQ(c.G, 0);
         EXPECT_EQ(c.B, c.R / 2);
       }},
  };
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(c.Name);
    is_->Visualisation.XPos = 7;
    Fill(c.Channels, c.Sample);
    Draw(smRDFT);
    // Only column 7 is drawn.
    int brightestRow = -1, brightest = 0, lit = 0;
    for (int y = 0; y < height_; ++y) {
      const TRGB color = At(7, y);
      const int level = color.R + color.G + color.B;
      lit += level > 0;
      if (level > brightest) {
        brightest = level;
        brightestRow = y;
      }
      c.Check(color);
    }
    EXPECT_EQ(Lit(), lit);
    EXPECT_GT(brightest, 300);
    EXPECT_EQ(brightestRow, height_ - 1 - 16);
    EXPECT_EQ(is_->Visualisation.XPos, 8);
  }
}

TEST_F(VisualisationTest, TransformSizeFollowsTheHeight) {
  struct SizeCase {
    int Height, Bits;
  };
  Resize(64, 520);
  params_.Renderer = renderer_;
  Fill(1, [](int, int n) { return Sine(n, 50); });
  for (const SizeCase& c : {SizeCase{480, 10}, SizeCase{512, 10}, SizeCase{513, 11},
                            SizeCase{5, 4}, SizeCase{240, 9}}) {
    SCOPED_TRACE(c.Height);
    EXPECT_EQ(RdftBitsForHeight(c.Height), c.Bits);
    is_->Display.Width = 64;
    is_->Display.Height = c.Height;
    Draw(smRDFT);
    EXPECT_EQ(is_->Visualisation.RdftBits, c.Bits);
    EXPECT_GT(Lit(), 0);
  }
}

TEST_F(VisualisationTest, TransformTooLargeFallsBackToWaves) {
  // Above 32768 rows the transform would need 2^17 points, more than the
  // library's transform offers.
  TLogCapture log;

  Resize(4, 40000);
  UseCanvasSize();
  Fill(1, [](int, int n) { return Sine(n, 32); });
  Draw(smRDFT);
  EXPECT_EQ(is_->Display.ShowMode.load(), smWaves);
  EXPECT_EQ(is_->Visualisation.XPos, 1);
  EXPECT_EQ(Lit(), 0);
  Draw(is_->Display.ShowMode.load());
  EXPECT_GT(Lit(), 0);

  EXPECT_EQ(log.LevelsOf("Failed to allocate buffers for RDFT, switching to waves display"),
            std::vector<TLogLevel>{llError});
}

TEST_F(VisualisationTest, HeightFourDrawsNothing) {
  Fill(2, [](int, int n) { return Sine(n, 40, 30000); });
  is_->Display.Height = 4;
  for (int mode : {smWaves, smRDFT}) {
    Draw(mode);
    EXPECT_EQ(Lit(), 0);
  }
  EXPECT_EQ(is_->Visualisation.RdftBits, 0);
  EXPECT_EQ(is_->Visualisation.XPos, 0);
}

TEST_F(VisualisationTest, ColumnWrapsAtTheRightEdgeAndStaysWhilePaused) {
  Fill(1, [](int, int n) { return Sine(n, 32); });
  is_->Visualisation.XPos = width_ - 1;
  Draw(smRDFT);
  EXPECT_GT(At(width_ - 1, height_ - 17).R, 0);
  EXPECT_EQ(is_->Visualisation.XPos, 0);
  Draw(smRDFT);
  EXPECT_GT(At(0, height_ - 17).R, 0);
  EXPECT_GT(At(width_ - 1, height_ - 17).R, 0);  // the texture keeps older columns
  EXPECT_EQ(is_->Visualisation.XPos, 1);

  is_->Control.Paused = true;
  Draw(smRDFT);
  Draw(smRDFT);
  EXPECT_EQ(is_->Visualisation.XPos, 1);
  EXPECT_EQ(At(2, height_ - 17), kBlack);

  // A narrower window leaves the column past its edge: it restarts at 0.
  is_->Control.Paused = false;
  is_->Visualisation.XPos = width_ + 10;
  Draw(smRDFT);
  EXPECT_EQ(is_->Visualisation.XPos, 1);
}

TEST_F(VisualisationTest, StartIndexFollowsTheDevicePosition) {
  // Silence: no rising zero crossing moves the waves' start.
  Fill(2, [](int, int) { return int16_t{0}; });
  struct StartCase {
    const char* Name;
    int Mode;
    int RingIndex;
    int WriteBufBytes;
    int64_t SinceCallbackUs;  // -1: no callback yet
    int Expected;
  };
  // Width 320: waves use 320 frames; height 240: the spectrogram 512.
  const StartCase cases[] = {
      {"waves, no callback yet", smWaves, 10000, 4000, -1, 10000 - 2 * (1000 + 640)},
      {"waves, 10 ms after the callback", smWaves, 10000, 4000, 10000,
       10000 - 2 * (1000 - 480 + 640)},
      {"waves, long after: one screen", smWaves, 10000, 4000, 1000000, 10000 - 2 * 320},
      {"spectrogram", smRDFT, 10000, 0, -1, 10000 - 2 * 1024},
      {"wraps below zero", smWaves, 100, 0, -1, kSampleArraySize + 100 - 2 * 640},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.Name);
    is_->Visualisation.SampleArrayIndex = c.RingIndex;
    is_->AudioOut.WriteBufSize = c.WriteBufBytes;
    params_.Now = 50000000;
    params_.LastAudioCallbackTime = c.SinceCallbackUs < 0 ? 0 : params_.Now - c.SinceCallbackUs;
    Draw(c.Mode);
    EXPECT_EQ(is_->Visualisation.LastIStart, c.Expected);
  }
  // While paused the last start is kept.
  is_->Control.Paused = true;
  is_->Visualisation.SampleArrayIndex = 300000;
  Draw(smWaves);
  EXPECT_EQ(is_->Visualisation.LastIStart, kSampleArraySize + 100 - 2 * 640);
}

TEST_F(VisualisationTest, WavesStartAtAZeroCrossingOfTheSameChannel) {
  // Stereo sine of period 100 frames. The search looks up to 1000 samples
  // back, frame by frame, for samples 4 and 5 frames on that straddle zero,
  // with the largest fall from the start to 9 frames on: a crossing from
  // positive to negative samples, which the lanes draw (positive downwards)
  // as a rise.
  is_->Visualisation.SampleArrayIndex = 200000;
  Fill(2, [](int ch, int n) { return Sine(n + 7 * ch, 100, 20000); });
  is_->AudioOut.WriteBufSize = 0;
  params_.LastAudioCallbackTime = 0;
  Draw(smWaves);
  const int start = is_->Visualisation.LastIStart;
  const int unmoved = 200000 - 2 * 2 * 320;
  EXPECT_LE(start, unmoved);
  EXPECT_GT(start, unmoved - 1000);
  EXPECT_EQ((unmoved - start) % 2, 0);
  const auto at = [&](int frames) {
    return static_cast<int>(is_->Visualisation.SampleArray[start + 2 * frames].load());
  };
  EXPECT_LT(at(4) ^ at(5), 0) << at(4) << " " << at(5);
  EXPECT_GT(at(0), 0);
  EXPECT_LT(at(9), 0);
  // The steepest such fall of this sine: about 2 x 20000 x sin(9 pi / 100).
  EXPECT_GT(at(0) - at(9), 10000);
}

}  // namespace
