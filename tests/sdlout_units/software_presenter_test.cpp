// The converting presentation on a software renderer: which renderers take
// it, the picture converted and scaled once into a texture of the display
// size that is drawn 1:1 (upright also for bottom-up frames), the filtering
// of textures shown at their own size, and the scaler's stores staying
// inside an exact-pitch picture.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "binding/sdl2_slots.h"
#include "sdlout/software_presenter.h"
#include "tests/sdlout_units/software_canvas.h"
#include "tests/sdlout_units/test_frames.h"

namespace {

constexpr int kSwsBicubic = 4;

TEST(PresentationChoiceTest, SoftwareRasterisersConvertUnlessOverridden) {
  struct TCase {
    const char* Renderer;
    const char* GLRenderer;
    const char* Override;  // SUITE_SDL_PRESENTATION, null: unset
    bool Converts;
  };
  const TCase cases[] = {
      {"software", "", nullptr, true},
      {"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", nullptr, true},
      {"opengles2", "llvmpipe (LLVM 15.0.6, 128 bits)", nullptr, true},
      {"opengl", "Gallium 0.4 on softpipe", nullptr, true},
      {"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", nullptr, false},
      {"opengl", "", nullptr, false},
      // A GL_RENDERER text only counts for an OpenGL renderer.
      {"direct3d", "llvmpipe", nullptr, false},
      {"opengl", "llvmpipe", "scaled", false},
      {"software", "", "scaled", false},
      {"opengl", "AMD Radeon RX 6600", "converted", true},
      {"opengl", "llvmpipe", "auto", true},
      {"opengl", "AMD Radeon RX 6600", "Converted", false},  // the names are lower case
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Renderer) + " / " + c.GLRenderer + " / " +
                 (c.Override ? c.Override : "unset"));
    EXPECT_EQ(ConvertsFor(c.Renderer, c.GLRenderer, PresentationOverrideOf(c.Override)),
              c.Converts);
  }
}

TEST(PresentationChoiceTest, TheCreationDefaultScalesBilinearOtherFlagsStay) {
  EXPECT_EQ(PresentationSwsFlags(kSwsBicubic), SWS_BILINEAR);
  EXPECT_EQ(PresentationSwsFlags(SWS_POINT), SWS_POINT);
  EXPECT_EQ(PresentationSwsFlags(SWS_BICUBIC | SWS_ACCURATE_RND), SWS_BICUBIC | SWS_ACCURATE_RND);
}

class SoftwarePresenterTest : public SoftwareCanvasTest {
 protected:
  void SetUp() override {
    SoftwareCanvasTest::SetUp();
    // No window: the texture format falls back to ARGB8888.
    presenter_.ChooseFor(renderer_, nullptr, nullptr);
  }
  void TearDown() override {
    presenter_.Release();
    if (texture_) slot::SDL_DestroyTexture(texture_);
    SoftwareCanvasTest::TearDown();
  }

  // Converts `frame` to width x height and draws it 1:1 at the top left.
  void Show(const AVFrame* frame, int width, int height) {
    ASSERT_EQ(presenter_.Upload(renderer_, texture_, frame, width, height, kSwsBicubic, nullptr),
              0);
    Clear();
    const SDL_Rect target{0, 0, width, height};
    slot::SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    Snapshot();
  }

  TSoftwarePresenter presenter_;
  SDL_Texture* texture_ = nullptr;
};

constexpr TRGB kGreenThird{0, 255, 0}, kRedThird{255, 0, 0}, kBlueThird{0, 0, 255};

// Green, red and blue thirds, top to bottom, of a 48-row frame in `format`
// (every third is 16 rows, so no chroma row straddles two of them).
FramePtr ThirdsFrame(AVPixelFormat format, int width) {
  return RowColouredFrame(format, width, 48, [](int y) {
    const TRGB thirds[3] = {kGreenThird, kRedThird, kBlueThird};
    return thirds[y / 16];
  });
}

TEST_F(SoftwarePresenterTest, ConvertsAndScalesOnceToTheDisplaySize) {
  ASSERT_TRUE(presenter_.Converting());  // SDL's software renderer
  FramePtr frame = ThirdsFrame(AV_PIX_FMT_YUV420P, 64);
  struct TCase {
    int Width, Height;  // the display size
  };
  // Its own size, three times it, and squeezed to half the width.
  for (const TCase& c : {TCase{64, 48}, TCase{192, 144}, TCase{32, 48}}) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
    Show(frame.get(), c.Width, c.Height);
    // The texture is the display size, and the thirds fill it.
    EXPECT_TRUE(presenter_.Holds(texture_, c.Width, c.Height));
    EXPECT_FALSE(presenter_.Holds(texture_, c.Width + 1, c.Height));
    for (int x : {0, c.Width / 2, c.Width - 1}) {
      EXPECT_TRUE(Near(At(x, c.Height / 6), kGreenThird, 12)) << x << ": " << At(x, c.Height / 6);
      EXPECT_TRUE(Near(At(x, c.Height / 2), kRedThird, 12)) << x << ": " << At(x, c.Height / 2);
      EXPECT_TRUE(Near(At(x, c.Height * 5 / 6), kBlueThird, 12))
          << x << ": " << At(x, c.Height * 5 / 6);
    }
    EXPECT_EQ(At(c.Width, c.Height / 2), (TRGB{0, 0, 0}));   // nothing beside it
    EXPECT_EQ(At(c.Width / 2, c.Height), (TRGB{0, 0, 0}));   // nor below
  }
}

TEST_F(SoftwarePresenterTest, BottomUpFramesComeOutInPictureOrderWithoutAFlip) {
  for (AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGB24}) {
    SCOPED_TRACE(slot::av_get_pix_fmt_name(format));
    FramePtr frame = ThirdsFrame(format, 64);
    // The view's picture is the frame upside down; so is what is drawn.
    const AVFrame view = BottomUpView(*frame, format == AV_PIX_FMT_RGB24 ? 1 : 3);
    Show(&view, 128, 96);
    EXPECT_TRUE(Near(At(64, 8), kBlueThird, 12)) << At(64, 8);
    EXPECT_TRUE(Near(At(64, 48), kRedThird, 12)) << At(64, 48);
    EXPECT_TRUE(Near(At(64, 88), kGreenThird, 12)) << At(64, 88);
  }
}

TEST_F(SoftwarePresenterTest, TexturesAtTheirOwnSizeAreDrawnWithoutFiltering) {
  SDL_Texture* texture =
      slot::SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 16, 8);
  ASSERT_NE(texture, nullptr);
  slot::SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  struct TCase {
    int Width, Height;
    SDL_ScaleMode Mode;
  };
  for (const TCase& c : {TCase{16, 8, SDL_ScaleModeNearest}, TCase{32, 16, SDL_ScaleModeLinear},
                         TCase{16, 9, SDL_ScaleModeLinear}, TCase{16, 8, SDL_ScaleModeNearest}}) {
    MatchScaleModeToSize(texture, c.Width, c.Height);
    SDL_ScaleMode mode = SDL_ScaleModeBest;
    ASSERT_EQ(slot::SDL_GetTextureScaleMode(texture, &mode), 0);
    EXPECT_EQ(mode, c.Mode) << c.Width << "x" << c.Height;
  }
  slot::SDL_DestroyTexture(texture);
}

}  // namespace

// A converted texture's rows are exactly width x 4 bytes (SDL's streaming
// textures on the OpenGL renderer are allocated so), while the scaler's
// vector code stores whole groups of pixels. For any width, what it writes
// must still end with the picture: the buffer here ends where a page that
// may not be touched begins, so a store past the last row crashes the test.
TEST_F(SoftwarePresenterTest, TheScalerWritesNothingPastAnExactPitchPicture) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const FramePtr source =
      RowColouredFrame(AV_PIX_FMT_YUV420P, 640, 360, [](int) { return TRGB{200, 40, 90}; });
  const int height = 451;
  for (const int flags : {SWS_BILINEAR, SWS_BICUBIC, SWS_FAST_BILINEAR, SWS_POINT}) {
    for (int width = 797; width <= 812; ++width) {
      SCOPED_TRACE("flags " + std::to_string(flags) + ", width " + std::to_string(width));
      const size_t bytes = static_cast<size_t>(width) * 4 * height;
      const size_t mapped = (bytes + page - 1) / page * page + page;
      void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      ASSERT_NE(base, MAP_FAILED);
      uint8_t* guard = static_cast<uint8_t*>(base) + mapped - page;
      ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
      SwsContext* scaler = slot::sws_getContext(640, 360, AV_PIX_FMT_YUV420P, width, height,
                                                AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr);
      ASSERT_NE(scaler, nullptr);
      uint8_t* planes[4] = {guard - bytes, nullptr, nullptr, nullptr};
      int pitches[4] = {width * 4, 0, 0, 0};
      slot::sws_scale(scaler, source->data, source->linesize, 0, 360, planes, pitches);
      slot::sws_freeContext(scaler);
      // The last pixel is the picture's colour: the rows were all written.
      const uint8_t* last = guard - 4;
      EXPECT_NEAR(last[2], 200, 8);  // BGRA: red
      munmap(base, mapped);
    }
  }
}
