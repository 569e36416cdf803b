// The pure pieces of the bitmap back end: subtitle blending into a 4:2:0
// picture, the picture's aspect ratio, and the mapping from the
// application's drawing area to picture pixels.

#include <gtest/gtest.h>

#include <vector>

#include "bitmapout/bitmap_output.h"
#include "bitmapout/subtitle_image.h"
#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine/video/display_rect.h"

namespace {

// A small 4:2:0 picture of one value per plane.
struct TPicture {
  TPicture(int width, int height, uint8_t y, uint8_t u, uint8_t v)
      : W(width), H(height), Y(width * height, y), U(width * height / 4, u),
        V(width * height / 4, v) {}
  int W, H;
  std::vector<uint8_t> Y, U, V;
  uint8_t* Planes[3] = {nullptr, nullptr, nullptr};
  int LineSizes[3] = {0, 0, 0};
  void Blend(const AVSubtitleRect& rect) {
    Planes[0] = Y.data();
    Planes[1] = U.data();
    Planes[2] = V.data();
    LineSizes[0] = W;
    LineSizes[1] = LineSizes[2] = W / 2;
    BlendSubtitleRect(Planes, LineSizes, rect, W, H);
  }
  uint8_t LumaAt(int x, int y) const { return Y[static_cast<size_t>(y) * W + x]; }
  uint8_t UAt(int x, int y) const { return U[static_cast<size_t>(y) * (W / 2) + x]; }
};

// A YUVA 4:2:0 rectangle of one value per plane.
struct TRectImage {
  TRectImage(int x, int y, int w, int h, uint8_t luma, uint8_t u, uint8_t v, uint8_t alpha)
      : Y(w * h, luma), U(w * h / 4, u), V(w * h / 4, v), A(w * h, alpha) {
    Rect.x = x;
    Rect.y = y;
    Rect.w = w;
    Rect.h = h;
    Rect.data[0] = Y.data();
    Rect.data[1] = U.data();
    Rect.data[2] = V.data();
    Rect.data[3] = A.data();
    Rect.linesize[0] = Rect.linesize[3] = w;
    Rect.linesize[1] = Rect.linesize[2] = w / 2;
  }
  std::vector<uint8_t> Y, U, V, A;
  AVSubtitleRect Rect{};
};

}  // namespace

// Opaque, transparent and half-transparent rectangles, and a rectangle
// reaching past the picture's corner, which is moved inside it.
TEST(BlendSubtitleRectTest, MixesByAlphaInsideThePicture) {
  struct TCase {
    const char* name;
    int x, y, w, h;
    uint8_t alpha;
    int probeX, probeY;  // a luma sample inside the blended area
    uint8_t luma, chroma;
    int outsideX, outsideY;  // a luma sample left alone
  };
  const TCase cases[] = {
      {"opaque", 2, 2, 4, 4, 255, 3, 3, 200, 50, 0, 0},
      {"transparent", 2, 2, 4, 4, 0, 3, 3, 100, 128, 7, 7},
      // (255 - 128) * 100 + 128 * 200 = 38300; / 255 = 150. Chroma:
      // (128 * 127 + 128 * 50) / 255 = 88.
      {"half", 2, 2, 4, 4, 128, 3, 3, 150, 88, 0, 0},
      // 4 x 4 at (6, 6) in 8 x 8 moves to (4, 4).
      {"past the corner", 6, 6, 4, 4, 255, 4, 4, 200, 50, 3, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPicture picture(8, 8, 100, 128, 128);
    TRectImage rect(c.x, c.y, c.w, c.h, 200, 50, 60, c.alpha);
    picture.Blend(rect.Rect);
    EXPECT_EQ(picture.LumaAt(c.probeX, c.probeY), c.luma);
    EXPECT_EQ(picture.UAt(c.probeX / 2, c.probeY / 2), c.chroma);
    EXPECT_EQ(picture.LumaAt(c.outsideX, c.outsideY), 100);
  }
}

TEST(PictureAspectRatioTest, UsesTheSampleAspectWhenPositive) {
  struct TCase {
    int width, height;
    AVRational sar;
    float expected;
  };
  const TCase cases[] = {
      {1920, 1080, {1, 1}, 1920.0f / 1080.0f},
      {1920, 1080, {0, 1}, 1920.0f / 1080.0f},
      {720, 576, {16, 15}, 720.0f * (16.0f / 15.0f) / 576.0f},
      {720, 576, {-1, 1}, 720.0f / 576.0f},
  };
  for (const TCase& c : cases)
    EXPECT_FLOAT_EQ(TCustomPlayerX::PictureAspectRatio(c.width, c.height, c.sar), c.expected)
        << c.width << "x" << c.height << " " << c.sar.num << ":" << c.sar.den;
}

// The mapping clips to where the picture was drawn and scales to the last
// picture's size; without playback it gives zeros.
TEST(ScreenRectToPictureRectTest, ClipsAndScales) {
  struct TCase {
    TRect display, screen;
    int width, height;
    TRect expected;
  };
  const TCase cases[] = {
      {{0, 76, 800, 524}, {400, 300, 0, 75}, 1920, 1080, {0, 0, 960, 540}},
      {{100, 0, 500, 225}, {200, 50, 300, 100}, 640, 360, {160, 80, 320, 160}},
  };
  for (const TCase& c : cases) {
    const TRect r =
        ScreenRectToPictureRect(c.display, c.screen, c.width, c.height);
    EXPECT_EQ(std::vector<int>({r.Left, r.Top, r.Right, r.Bottom}),
              std::vector<int>({c.expected.Left, c.expected.Top, c.expected.Right,
                                c.expected.Bottom}));
  }

  DIRUzurad player;
  TRect o{1, 2, 3, 4};
  player.ScreenRectToVideoRect(TRect{0, 0, 10, 10}, TRect{0, 0, 5, 5}, o);
  EXPECT_EQ(std::vector<int>({o.Left, o.Top, o.Right, o.Bottom}), std::vector<int>({0, 0, 0, 0}));
}
