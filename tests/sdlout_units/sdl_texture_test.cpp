// Texture helpers on a software renderer: every format of the table shows its
// colour through the texture format it maps to, unknown formats go through
// the BGRA conversion, bottom-up frames come out as mirror images that the
// display's vertical flip turns upright, and mixed line-size signs are
// refused.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "binding/av_util_slots.h"
#include "binding/sdl2_slots.h"
#include "binding/sw_scale_slots.h"
#include "sdlout/sdl_texture.h"
#include "platform/locks.h"
#include "tests/sdlout_units/software_canvas.h"
#include "tests/sdlout_units/test_frames.h"
#include "tests/support/log_capture.h"

namespace {

// Same value as libswscale's SWS_BICUBIC; every UploadTexture call here passes it as the scaler
// flags.
constexpr int kSwsBicubic = 4;

// Keeps one texture and one scaler context across the uploads of a test, on top of the canvas of
// the base fixture. Both start null; UploadTexture and ReallocTexture put the texture they create
// into texture_, so a later call meets the one left by the call before.
class TextureTest : public SoftwareCanvasTest {
 protected:
  // The texture belongs to the renderer, which the base TearDown destroys together with its
  // textures, so it has to go first. sws_freeContext accepts null, for tests that never needed the
  // scaler.
  void TearDown() override {
    if (texture_) slot::SDL_DestroyTexture(texture_);
    slot::sws_freeContext(sws_);
    SoftwareCanvasTest::TearDown();
  }

  // Uploads `frame` and draws the texture over the whole canvas, flipped
  // when the frame is stored bottom-up (as the display step does).
  int Show(const AVFrame* frame) {
    // A refused frame returns here, before the canvas is cleared, so the last snapshot stays as it
    // was.
    const int result = UploadTexture(renderer_, texture_, frame, sws_, kSwsBicubic, nullptr);
    if (result < 0) return result;
    Clear();
    // The sign of the first plane stands for the whole frame, because frames with mixed signs have
    // already been refused by the upload.
    const SDL_RendererFlip flip = frame->linesize[0] < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    // Null rectangles stretch the whole texture over the whole canvas, so a 32 x 16 frame fills
    // 320 x 240, while a frame of the canvas size is drawn row for row.
    slot::SDL_RenderCopyEx(renderer_, texture_, nullptr, nullptr, 0, nullptr, flip);
    Snapshot();
    return 0;
  }

  uint32_t TextureFormat() {
    uint32_t format = 0;
    EXPECT_EQ(slot::SDL_QueryTexture(texture_, &format, nullptr, nullptr, nullptr), 0);
    return format;
  }

  SDL_Texture* texture_ = nullptr;
  SwsContext* sws_ = nullptr;
};

// Tolerance is the largest difference allowed in each channel; a negative one selects the grey
// check instead of the colour comparison.
struct FormatCase {
  AVPixelFormat Format;
  uint32_t TextureFormat;
  SDL_BlendMode Blend;
  int Tolerance;
};

TEST_F(TextureTest, EveryFormatShowsItsColourThroughItsTextureFormat) {
  // Three well separated channels expose a wrong channel order: swapping any two moves a channel
  // by at least 127, far beyond the widest tolerance of 40.
  const TRGB color{255, 128, 0};
  // FFmpeg names the 32-bit formats by byte order in memory, SDL by position in the packed word,
  // so on a little-endian machine the bytes B, G, R, A are ARGB8888. Tolerances follow the
  // precision of the format: three bits for a channel in RGB332 give steps of about 36, hence 40.
  const FormatCase cases[] = {
      {AV_PIX_FMT_YUV420P, SDL_PIXELFORMAT_IYUV, SDL_BLENDMODE_NONE, 12},
      {AV_PIX_FMT_RGB8, SDL_PIXELFORMAT_RGB332, SDL_BLENDMODE_NONE, 40},
      {AV_PIX_FMT_RGB444, SDL_PIXELFORMAT_RGB444, SDL_BLENDMODE_NONE, 20},
      {AV_PIX_FMT_RGB555, SDL_PIXELFORMAT_RGB555, SDL_BLENDMODE_NONE, 10},
      {AV_PIX_FMT_BGR555, SDL_PIXELFORMAT_BGR555, SDL_BLENDMODE_NONE, 10},
      {AV_PIX_FMT_RGB565, SDL_PIXELFORMAT_RGB565, SDL_BLENDMODE_NONE, 10},
      {AV_PIX_FMT_BGR565, SDL_PIXELFORMAT_BGR565, SDL_BLENDMODE_NONE, 10},
      {AV_PIX_FMT_RGB24, SDL_PIXELFORMAT_RGB24, SDL_BLENDMODE_NONE, 2},
      {AV_PIX_FMT_BGR24, SDL_PIXELFORMAT_BGR24, SDL_BLENDMODE_NONE, 2},
      {AV_PIX_FMT_BGR0, SDL_PIXELFORMAT_RGB888, SDL_BLENDMODE_NONE, 2},
      {AV_PIX_FMT_RGB0, SDL_PIXELFORMAT_BGR888, SDL_BLENDMODE_NONE, 2},
      {AV_PIX_FMT_0BGR, SDL_PIXELFORMAT_RGBX8888, SDL_BLENDMODE_NONE, 2},
      {AV_PIX_FMT_0RGB, SDL_PIXELFORMAT_BGRX8888, SDL_BLENDMODE_NONE, 2},
      {AV_PIX_FMT_BGRA, SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_BLEND, 2},
      {AV_PIX_FMT_ABGR, SDL_PIXELFORMAT_RGBA8888, SDL_BLENDMODE_BLEND, 2},
      {AV_PIX_FMT_RGBA, SDL_PIXELFORMAT_ABGR8888, SDL_BLENDMODE_BLEND, 2},
      {AV_PIX_FMT_ARGB, SDL_PIXELFORMAT_BGRA8888, SDL_BLENDMODE_BLEND, 2},
      {AV_PIX_FMT_YUYV422, SDL_PIXELFORMAT_YUY2, SDL_BLENDMODE_NONE, 12},
      {AV_PIX_FMT_UYVY422, SDL_PIXELFORMAT_UYVY, SDL_BLENDMODE_NONE, 12},
      // Not in the table: converted to BGRA.
      {AV_PIX_FMT_NV12, SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_NONE, 12},
      {AV_PIX_FMT_YUV444P, SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_NONE, 12},
      {AV_PIX_FMT_GRAY8, SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_NONE, -1},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(slot::av_get_pix_fmt_name(c.Format));
    uint32_t mapped = 0;
    // No case expects MOD, so a blend mode left unwritten fails the comparison below.
    SDL_BlendMode blend = SDL_BLENDMODE_MOD;
    TextureFormatOf(c.Format, mapped, blend);
    EXPECT_EQ(blend, c.Blend);
    FramePtr frame = SolidFrame(c.Format, color);
    ASSERT_EQ(Show(frame.get()), 0);
    EXPECT_EQ(TextureFormat(), c.TextureFormat);
    const TRGB shown = At(width_ / 2, height_ / 2);
    // The colour's brightness is about 0.299 x 255 + 0.587 x 128 = 151, so the grey limit of 60
    // leaves ample room while still ruling out a black picture.
    if (c.Tolerance >= 0) {
      EXPECT_TRUE(Near(shown, color, c.Tolerance)) << shown;
    } else {
      // Grey: the conversion keeps the brightness and drops the hue.
      EXPECT_TRUE(shown.R == shown.G && shown.G == shown.B && shown.R > 60) << shown;
    }
  }
  // Starts at a value other than SDL_PIXELFORMAT_UNKNOWN, which is 0, so the check proves that the
  // function stores it.
  uint32_t mapped = 1;
  SDL_BlendMode blend = SDL_BLENDMODE_MOD;
  TextureFormatOf(AV_PIX_FMT_NONE, mapped, blend);
  EXPECT_EQ(mapped, uint32_t{SDL_PIXELFORMAT_UNKNOWN});
  EXPECT_EQ(blend, SDL_BLENDMODE_NONE);
}

TEST_F(TextureTest, BottomUpFramesShowUprightThroughTheFlip) {
  // Odd height: the last chroma row holds the last luma row alone.
  const int width = 64, height = 63;
  // Must come before the first Show, since it replaces the renderer that textures are created on.
  // With the canvas at frame size, each canvas row shows exactly one picture row.
  Resize(width, height);
  for (AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGB24, AV_PIX_FMT_NV12}) {
    SCOPED_TRACE(slot::av_get_pix_fmt_name(format));
    FramePtr frame = BandedFrame(format, width, height);
    ASSERT_EQ(Show(frame.get()), 0);
    // Copied out because the second Show overwrites the snapshot.
    std::vector<TRGB> upright;
    for (int y = 0; y < height; ++y) upright.push_back(At(width / 2, y));
    // Both end bands must differ from the middle one, otherwise the mirror comparison below could
    // pass on a uniform picture.
    EXPECT_FALSE(Near(upright[0], upright[height / 2], 30));
    EXPECT_FALSE(Near(upright[height - 1], upright[height / 2], 30));

    // Every plane in use has to be turned; leaving one out would give mixed signs and a refusal.
    const int planes = format == AV_PIX_FMT_RGB24 ? 1 : format == AV_PIX_FMT_NV12 ? 2 : 3;
    // The view borrows the frame's memory and owns nothing, so frame has to outlive it.
    const AVFrame view = BottomUpView(*frame, planes);
    ASSERT_EQ(Show(&view), 0);
    // The scaler interpolates chroma across the band edges differently in the
    // two directions (a few levels); an upside-down picture would be off by
    // about 200. The formats copied as they are match exactly.
    const int tolerance = format == AV_PIX_FMT_NV12 ? 24 : 0;
    // Row 0 of the view must match row 62 of the upright picture, the blue band, and row 62 must
    // match row 0, the green one. Bands are uniform across the width, so both columns compare with
    // the middle one.
    for (int y = 0; y < height; ++y) {
      for (int x : {3, width / 2}) {
        ASSERT_TRUE(Near(At(x, y), upright[height - 1 - y], tolerance))
            << "row " << y << ": " << At(x, y) << " vs " << upright[height - 1 - y];
      }
    }
  }
}

TEST_F(TextureTest, MixedLineSizeSignsAreRefusedWithTheMessage) {
  TLogCapture log;

  FramePtr frame = BandedFrame(AV_PIX_FMT_YUV420P, 64, 63);
  const AVFrame lumaBottomUp = BottomUpView(*frame, 3, true);
  EXPECT_EQ(UploadTexture(renderer_, texture_, &lumaBottomUp, sws_, kSwsBicubic, nullptr), -1);
  // The opposite mix: all planes are turned, then the luma plane is put back to top-down.
  AVFrame chromaBottomUp = BottomUpView(*frame, 3);
  chromaBottomUp.data[0] = frame->data[0];
  chromaBottomUp.linesize[0] = frame->linesize[0];
  EXPECT_EQ(UploadTexture(renderer_, texture_, &chromaBottomUp, sws_, kSwsBicubic, nullptr), -1);

  // Exactly one error for each of the two refused uploads.
  EXPECT_EQ(log.LevelsOf("Mixed negative and positive linesizes are not supported."),
            std::vector<TLogLevel>(2, llError));
}

TEST_F(TextureTest, ReallocKeepsAMatchingTextureAndClearsANewOneOnRequest) {
  ASSERT_EQ(ReallocTexture(renderer_, texture_, SDL_PIXELFORMAT_ARGB8888, 16, 8,
                           SDL_BLENDMODE_NONE, true, nullptr),
            0);
  SDL_Texture* first = texture_;
  ASSERT_EQ(ReallocTexture(renderer_, texture_, SDL_PIXELFORMAT_ARGB8888, 16, 8,
                           SDL_BLENDMODE_NONE, true, nullptr),
            0);
  EXPECT_EQ(texture_, first);

  // Size and format changes each give a new texture of the new shape.
  struct Shape {
    uint32_t Format;
    int Width, Height;
  };
  // Each shape changes one property of the one before: width, then height, then format. The
  // texture is queried because a new one may get the address of a destroyed one, so comparing
  // pointers would prove little.
  for (const Shape& s : {Shape{SDL_PIXELFORMAT_ARGB8888, 17, 8},
                         Shape{SDL_PIXELFORMAT_ARGB8888, 17, 9},
                         Shape{SDL_PIXELFORMAT_RGB24, 17, 9}}) {
    ASSERT_EQ(ReallocTexture(renderer_, texture_, s.Format, s.Width, s.Height,
                             SDL_BLENDMODE_NONE, true, nullptr),
              0);
    uint32_t format = 0;
    int w = 0, h = 0;
    ASSERT_EQ(slot::SDL_QueryTexture(texture_, &format, nullptr, &w, &h), 0);
    EXPECT_EQ(format, s.Format);
    EXPECT_EQ(w, s.Width);
    EXPECT_EQ(h, s.Height);
  }

  // A cleared texture drawn over a white canvas leaves it black.
  FramePtr white = SolidFrame(AV_PIX_FMT_BGRA, {255, 255, 255}, 20, 10);
  ASSERT_EQ(Show(white.get()), 0);
  ASSERT_EQ(ReallocTexture(renderer_, texture_, SDL_PIXELFORMAT_ARGB8888, 40, 20,
                           SDL_BLENDMODE_NONE, true, nullptr),
            0);
  // On white, any texture pixel that fails to cover the canvas counts as lit. The blend mode NONE
  // makes the texture replace the canvas even where its alpha is zero.
  slot::SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
  slot::SDL_RenderClear(renderer_);
  slot::SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  Snapshot();
  EXPECT_EQ(Lit(), 0);
}

TEST_F(TextureTest, FillRectangleDrawsOnlyPositiveSizes) {
  TCriticalSection renderLock;
  slot::SDL_SetRenderDrawColor(renderer_, 0, 0, 255, 255);
  // A zero width and a negative height must each leave the black canvas untouched.
  FillRectangle(renderer_, &renderLock, 10, 20, 0, 5);
  FillRectangle(renderer_, &renderLock, 10, 20, 5, -1);
  Snapshot();
  EXPECT_EQ(Lit(), 0);
  FillRectangle(renderer_, &renderLock, 10, 20, 3, 2);
  // The lock is optional: with null the pixel is still drawn.
  FillRectangle(renderer_, nullptr, 100, 100, 1, 1);
  Snapshot();
  // 3 x 2 pixels plus the single one make 7. The far corner of the first rectangle is (10 + 3 - 1,
  // 20 + 2 - 1) = (12, 21), checked next.
  EXPECT_EQ(Lit(), 7);
  EXPECT_EQ(At(12, 21), (TRGB{0, 0, 255}));
  EXPECT_EQ(At(100, 100), (TRGB{0, 0, 255}));
}

}  // namespace
