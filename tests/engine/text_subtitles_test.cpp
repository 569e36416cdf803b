// The text subtitle renderer: libass images blended into pictures of odd
// sizes without a byte outside them, composed overlays, malformed subtitle
// files, and a missing libass.

#include <gtest/gtest.h>

#include <ass/ass.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "binding/av_codec_slots.h"
#include "binding/library_loader.h"
#include "engine/subtitles/text_subtitles.h"
#include "tests/engine/engine_libraries.h"

namespace {

// A planar 4:2:0 picture whose planes are exactly as large as they must be,
// so that the sanitizer sees any byte written past them.
struct TExactPicture {
  // The chroma planes round up, so an odd edge still has its sample: 33x17 gives 561 luma bytes
  // and 17 * 9 = 153 bytes in each chroma plane. The fill values 50, 100 and 150 differ, which
  // tells the planes apart in a failure. V takes its size from U, so U must stay declared before
  // V: members are initialized in declaration order.
  TExactPicture(int width, int height)
      : Width(width), Height(height), Y(static_cast<size_t>(width) * height, 50),
        U(static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2), 100),
        V(U.size(), 150) {}
  // Null until Point() is called; the renderer takes these raw pointers, not the vectors.
  uint8_t* Planes[3] = {};
  int LineSizes[3] = {};
  int Width, Height;
  std::vector<uint8_t> Y, U, V;
  // Must run before the picture is handed to a renderer. The pointers refer to this object's own
  // vectors, so a copy of the picture needs its own call. Lines have no padding: a width of 33
  // gives line sizes 33, 17 and 17, so a write past the end of a row lands in the next row, or
  // past the buffer on the last one.
  void Point() {
    Planes[0] = Y.data();
    Planes[1] = U.data();
    Planes[2] = V.data();
    LineSizes[0] = Width;
    LineSizes[1] = LineSizes[2] = (Width + 1) / 2;
  }
};

class TextSubtitlesTest : public EngineLibrariesTest {
 protected:
  // A failed load is a fatal failure here, so googletest skips the test body instead of running it
  // without libass.
  void SetUp() override {
    EngineLibrariesTest::SetUp();
    ASSERT_TRUE(FFLoader().LoadLib(libASS)) << FFLoader().LastErrorMessage();
  }

  // Binary mode and the string's own length keep zero bytes and line ends exactly as given. The
  // temporary stream closes at the end of its statement, so the file is complete before the path
  // is returned. An existing file of the same name is overwritten.
  std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path dir = std::filesystem::path(TEST_BINARY_DIR) / "text_subtitles";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

}  // namespace

// Opaque white squares placed at the corners, at odd offsets and partly
// outside odd-sized pictures: inside the picture they turn luma white,
// nothing outside them changes, and no byte past a plane is touched.
TEST_F(TextSubtitlesTest, BlendedImagesStayInsideThePicture) {
  struct TCase {
    int width, height, x, y, w, h;
  };
  const TCase cases[] = {{33, 17, 0, 0, 4, 4},    {33, 17, 29, 13, 4, 4},  {33, 17, 1, 1, 5, 3},
                         {33, 17, -3, -2, 6, 6},  {33, 17, 30, 15, 9, 9},  {2, 2, 0, 0, 2, 2},
                         {31, 15, 5, 7, 26, 8}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " image " << c.x << ","
                                    << c.y << " " << c.w << "x" << c.h);
    std::vector<unsigned char> bitmap(static_cast<size_t>(c.w) * c.h, 255);
    ASS_Image image{};
    image.w = c.w;
    image.h = c.h;
    image.stride = c.w;
    image.bitmap = bitmap.data();
    image.color = 0xFFFFFF00;  // white, opaque
    image.dst_x = c.x;
    image.dst_y = c.y;
    TExactPicture picture(c.width, c.height);
    picture.Point();
    BlendAssImagesYUV420(&image, picture.Planes, picture.LineSizes, c.width, c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        EXPECT_EQ(picture.Y[static_cast<size_t>(y) * c.width + x], inside ? 235 : 50)
            << x << "," << y;
      }
    // Chroma by the share of its 2 x 2 block the image covers: all of it
    // turns white's U (128), a part of it lies between, none stays.
    for (int cy = 0; cy < (c.height + 1) / 2; ++cy)
      for (int cx = 0; cx < (c.width + 1) / 2; ++cx) {
        int covered = 0;
        for (int y = 2 * cy; y < 2 * cy + 2 && y < c.height; ++y)
          for (int x = 2 * cx; x < 2 * cx + 2 && x < c.width; ++x)
            covered += x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        const int u = picture.U[static_cast<size_t>(cy) * ((c.width + 1) / 2) + cx];
        SCOPED_TRACE(testing::Message() << "chroma " << cx << "," << cy);
        if (covered == 4) {
          EXPECT_EQ(u, 128);
        } else if (covered == 0) {
          EXPECT_EQ(u, 100);
        } else {
          EXPECT_GT(u, 100);
          EXPECT_LT(u, 128);
        }
      }

    TTextOverlay overlay;
    ComposeAssImages(&image, c.width, c.height, overlay);
    const int left = std::max(c.x, 0), top = std::max(c.y, 0);
    const int right = std::min(c.x + c.w, c.width), bottom = std::min(c.y + c.h, c.height);
    EXPECT_EQ(overlay.X, left);
    EXPECT_EQ(overlay.Y, top);
    EXPECT_EQ(overlay.Width, right - left);
    EXPECT_EQ(overlay.Height, bottom - top);
    ASSERT_EQ(overlay.Pixels.size(), static_cast<size_t>(overlay.Width) * overlay.Height);
    for (uint32_t pixel : overlay.Pixels) EXPECT_EQ(pixel, 0xFFFFFFFFu);
  }
}

// The composed overlay keeps apart what lies apart: a line at the top and
// one at the bottom are two boxes of their own size, images that overlap
// (a text's shadow, outline and fill) share one, composed "over" in order.
TEST_F(TextSubtitlesTest, OverlayBoxesHoldOverlappingImagesTogether) {
  std::vector<unsigned char> full(40 * 10, 255);
  auto imageAt = [&full](int x, int y, uint32_t colour) {
    ASS_Image image{};
    image.w = 40;
    image.h = 10;
    image.stride = 40;
    image.bitmap = full.data();
    image.color = colour;
    image.dst_x = x;
    image.dst_y = y;
    return image;
  };
  ASS_Image top = imageAt(10, 5, 0xFF000000);         // red, opaque
  ASS_Image topOver = imageAt(30, 8, 0x0000FF80);     // blue, half over the red
  ASS_Image bottom = imageAt(100, 180, 0xFFFFFF00);   // white, far below
  top.next = &topOver;
  topOver.next = &bottom;
  TTextOverlay overlay;
  ComposeAssImages(&top, 320, 200, overlay);
  ASSERT_EQ(overlay.Parts.size(), 2u);
  const TTextOverlayPart& upper = overlay.Parts[0];
  const TTextOverlayPart& lower = overlay.Parts[1];
  EXPECT_EQ(upper.X, 10);
  EXPECT_EQ(upper.Y, 5);
  EXPECT_EQ(upper.Width, 60);
  EXPECT_EQ(upper.Height, 13);
  EXPECT_EQ(lower.X, 100);
  EXPECT_EQ(lower.Y, 180);
  EXPECT_EQ(lower.Width, 40);
  EXPECT_EQ(lower.Height, 10);
  EXPECT_EQ(overlay.X, 10);
  EXPECT_EQ(overlay.Y, 5);
  EXPECT_EQ(overlay.Width, 130);
  EXPECT_EQ(overlay.Height, 185);
  ASSERT_EQ(overlay.Pixels.size(), 60u * 13 + 40u * 10);
  auto at = [&](const TTextOverlayPart& part, int x, int y) {
    return overlay.Pixels[part.Offset + static_cast<size_t>(y - part.Y) * part.Width + (x - part.X)];
  };
  EXPECT_EQ(at(upper, 12, 6), 0xFFFF0000u);   // red alone
  EXPECT_EQ(at(upper, 60, 15), 0x7F0000FFu);  // blue alone, half transparent
  EXPECT_EQ(at(upper, 12, 16), 0u);            // between them, nothing
  const uint32_t both = at(upper, 35, 10);     // blue half over red: opaque, purple
  EXPECT_EQ(both >> 24, 255u);
  EXPECT_NEAR(static_cast<int>((both >> 16) & 0xFF), 128, 2);
  EXPECT_NEAR(static_cast<int>(both & 0xFF), 127, 2);
  EXPECT_EQ(at(lower, 120, 185), 0xFFFFFFFFu);
}

// Composing the next frame from the last one gives the same overlay as
// composing it afresh: a box whose images only moved is copied (to its new
// place, in the new order of the boxes), a box whose colour changed or whose
// image is cut by the frame is composed again.
TEST_F(TextSubtitlesTest, OverlayOfTheNextFrameMatchesOneComposedAfresh) {
  std::vector<unsigned char> ramp(30 * 8), block(12 * 12, 200);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<unsigned char>(i * 7 % 256);
  auto image = [](std::vector<unsigned char>& bitmap, int w, int h, int x, int y, uint32_t colour) {
    ASS_Image result{};
    result.w = w;
    result.h = h;
    result.stride = w;
    result.bitmap = bitmap.data();
    result.color = colour;
    result.dst_x = x;
    result.dst_y = y;
    return result;
  };
  auto chain = [](std::vector<ASS_Image>& list) {
    for (size_t i = 0; i + 1 < list.size(); ++i) list[i].next = &list[i + 1];
    return list.data();
  };
  // Frame 1: a line of two images (shadow and fill), a block below, a block
  // cut by the right edge.
  std::vector<ASS_Image> first = {image(ramp, 30, 8, 10, 10, 0x00000080), image(block, 12, 12, 14, 8, 0xFFFFFF00),
                                  image(block, 12, 12, 40, 60, 0x00FF0000), image(block, 12, 12, 95, 30, 0xFF00FF00)};
  // Frame 2: the line moved, the block below red now, the cut block moved,
  // and the boxes in another order.
  std::vector<ASS_Image> second = {image(block, 12, 12, 40, 60, 0xFF000000), image(ramp, 30, 8, 50, 20, 0x00000080),
                                   image(block, 12, 12, 54, 18, 0xFFFFFF00), image(block, 12, 12, 97, 30, 0xFF00FF00)};
  TTextOverlay carried, fresh;
  ComposeAssImages(chain(first), 100, 80, carried);
  ComposeAssImages(chain(second), 100, 80, carried, true);
  ComposeAssImages(chain(second), 100, 80, fresh);
  ASSERT_EQ(carried.Parts.size(), fresh.Parts.size());
  for (size_t i = 0; i < fresh.Parts.size(); ++i) {
    EXPECT_EQ(carried.Parts[i].X, fresh.Parts[i].X);
    EXPECT_EQ(carried.Parts[i].Y, fresh.Parts[i].Y);
    EXPECT_EQ(carried.Parts[i].Offset, fresh.Parts[i].Offset);
  }
  EXPECT_EQ(carried.Pixels, fresh.Pixels);
}

// The exact "over" of straight alpha, by the image's coverage times its
// opacity (both rounded to 0..255): the reference for composed overlays.
uint32_t ReferenceOver(uint32_t below, int coverage, uint32_t assColour) {
  auto round255 = [](int x) { return (2 * x + 255) / 510; };
  const int opacity = 255 - static_cast<int>(assColour & 0xFF);
  const int a = round255(coverage * opacity);
  if (!a) return below;
  const uint32_t rgb = assColour >> 8;
  const int da = static_cast<int>(below >> 24);
  if (a == 255 || da == 0) return (static_cast<uint32_t>(a) << 24) | rgb;
  const int keep = round255(da * (255 - a));
  const int outA = a + keep;
  uint32_t result = static_cast<uint32_t>(outA) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int above = static_cast<int>((rgb >> shift) & 0xFF);
    const int under = static_cast<int>((below >> shift) & 0xFF);
    result |= static_cast<uint32_t>((above * a + under * keep + outA / 2) / outA) << shift;
  }
  return result;
}

// Overlays composed from layered images (a half-transparent shadow under
// an outline under a fill, of widths that are no multiple of 4, a first
// image that covers only part of its box, a transparent first image, a box
// of transparent images only) into an overlay that held other text before:
// every pixel of every box is the exact "over" of the images on nothing,
// whatever was in the overlay's pixels.
TEST_F(TextSubtitlesTest, ComposedOverlayIsTheExactOverOfItsImages) {
  struct TLayer {
    int x, y, w, h;
    uint32_t colour;
  };
  struct TCase {
    const char* name;
    std::vector<TLayer> layers;
  };
  const TCase cases[] = {
      {"shadow, outline, fill",
       {{12, 9, 37, 11, 0x00000080}, {10, 7, 37, 11, 0x00000000}, {11, 8, 35, 9, 0xFFFFFF00}}},
      {"first image in a corner of its box",
       {{20, 20, 6, 5, 0xFF000040}, {5, 3, 30, 25, 0x00FF00C0}, {18, 18, 13, 9, 0x0000FF00}}},
      {"transparent first image", {{4, 4, 25, 7, 0x000000FF}, {8, 6, 19, 9, 0xFFFF0030}}},
      {"only transparent images", {{30, 30, 9, 9, 0x123456FF}}},
      {"cut by the frame", {{-3, 35, 21, 9, 0x80808020}, {50, -2, 17, 6, 0x40C0FF90}}},
  };
  constexpr int kWidth = 64, kHeight = 40;
  std::vector<std::vector<unsigned char>> bitmaps;
  auto images = [&bitmaps](const std::vector<TLayer>& layers, int seed) {
    std::vector<ASS_Image> list;
    bitmaps.resize(bitmaps.size() + layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
      const TLayer& l = layers[i];
      std::vector<unsigned char>& bitmap = bitmaps[bitmaps.size() - layers.size() + i];
      bitmap.resize(static_cast<size_t>(l.w) * l.h);
      // Runs of 0, of 255 and of ramps, as glyph images have.
      for (int y = 0; y < l.h; ++y)
        for (int x = 0; x < l.w; ++x) {
          const int v = (x * 29 + y * 13 + seed * 7 + static_cast<int>(i) * 5) % 96;
          bitmap[static_cast<size_t>(y) * l.w + x] =
              static_cast<unsigned char>(v < 30 ? 0 : v < 60 ? 255 : (v - 60) * 7);
        }
      ASS_Image image{};
      image.w = l.w;
      image.h = l.h;
      image.stride = l.w;
      image.bitmap = bitmap.data();
      image.color = l.colour;
      image.dst_x = l.x;
      image.dst_y = l.y;
      list.push_back(image);
    }
    for (size_t i = 0; i + 1 < list.size(); ++i) list[i].next = &list[i + 1];
    return list;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTextOverlay overlay;
    // Other text composed twice before (the overlay keeps the pixels of
    // both), so that stale pixels would show.
    std::vector<ASS_Image> before = images({{0, 0, kWidth, kHeight, 0xFFFFFF00}}, 0);
    ComposeAssImages(before.data(), kWidth, kHeight, overlay);
    ComposeAssImages(before.data(), kWidth, kHeight, overlay);
    std::vector<ASS_Image> list = images(c.layers, 1);
    ComposeAssImages(list.data(), kWidth, kHeight, overlay);
    std::vector<uint32_t> expected(kWidth * kHeight, 0u);
    for (const ASS_Image& image : list)
      for (int y = std::max(image.dst_y, 0); y < std::min(image.dst_y + image.h, kHeight); ++y)
        for (int x = std::max(image.dst_x, 0); x < std::min(image.dst_x + image.w, kWidth); ++x) {
          uint32_t& pixel = expected[static_cast<size_t>(y) * kWidth + x];
          pixel = ReferenceOver(
              pixel, image.bitmap[static_cast<size_t>(y - image.dst_y) * image.stride + x - image.dst_x],
              image.color);
        }
    size_t pixels = 0;
    for (const TTextOverlayPart& part : overlay.Parts) {
      pixels += static_cast<size_t>(part.Width) * part.Height;
      for (int y = 0; y < part.Height; ++y)
        for (int x = 0; x < part.Width; ++x)
          ASSERT_EQ(overlay.Pixels[part.Offset + static_cast<size_t>(y) * part.Width + x],
                    expected[static_cast<size_t>(part.Y + y) * kWidth + part.X + x])
              << "pixel " << part.X + x << "," << part.Y + y;
    }
    EXPECT_EQ(overlay.Pixels.size(), pixels);
  }
}

// An overlay blended onto a 32-bit RGB picture: each channel of each pixel
// is the exact round((picture * (255 - a) + text * a) / 255), the picture's
// top byte and every pixel outside the boxes stay, for boxes of widths that
// are no multiple of 4, with transparent, opaque and partial pixels next to
// each other, partly outside the picture, in a picture with wider rows.
TEST_F(TextSubtitlesTest, OverlayBlendedOntoRGBIsTheExactMix) {
  struct TCase {
    const char* name;
    int width, height, pitch, x, y;  // picture (pitch in pixels), overlay frame's place
  };
  const TCase cases[] = {{"inside", 48, 20, 48, 3, 2},
                         {"wider rows", 37, 17, 45, 0, 0},
                         {"cut at every edge", 30, 14, 32, -4, -3},
                         {"cut at the right and bottom", 25, 12, 25, 6, 5}};
  // Two boxes of 13 x 7 and 22 x 5 pixels, alpha cycling through 0, 255 and
  // values between.
  TTextOverlay overlay;
  overlay.Parts = {{1, 1, 13, 7, 0}, {5, 9, 22, 5, 13 * 7}};
  overlay.Pixels.resize(13 * 7 + 22 * 5);
  const int alphas[] = {0, 255, 1, 128, 254, 0, 0, 77, 255, 255, 200};
  for (size_t i = 0; i < overlay.Pixels.size(); ++i)
    overlay.Pixels[i] = (static_cast<uint32_t>(alphas[i % 11]) << 24) |
                        static_cast<uint32_t>((i * 2654435761u) & 0xFFFFFF);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> picture(static_cast<size_t>(c.pitch) * c.height);
    for (size_t i = 0; i < picture.size(); ++i)
      picture[i] = static_cast<uint32_t>((i * 40503u + 12345u) * 2246822519u);
    const std::vector<uint32_t> before = picture;
    BlendTextOverlayRGB32(overlay, reinterpret_cast<uint8_t*>(picture.data()), c.pitch * 4,
                          c.width, c.height, c.x, c.y);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.pitch; ++x) {
        const size_t at = static_cast<size_t>(y) * c.pitch + x;
        uint32_t text = 0;
        for (const TTextOverlayPart& part : overlay.Parts) {
          const int px = x - c.x - part.X, py = y - c.y - part.Y;
          if (x < c.width && px >= 0 && py >= 0 && px < part.Width && py < part.Height)
            text = overlay.Pixels[part.Offset + static_cast<size_t>(py) * part.Width + px];
        }
        const int a = static_cast<int>(text >> 24);
        uint32_t expected = before[at] & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
          const int mixed = (2 * (static_cast<int>((before[at] >> shift) & 0xFF) * (255 - a) +
                                  static_cast<int>((text >> shift) & 0xFF) * a) +
                             255) / 510;
          expected |= static_cast<uint32_t>(mixed) << shift;
        }
        ASSERT_EQ(picture[at], expected) << "pixel " << x << "," << y << " alpha " << a;
      }
  }
}

// Partial coverage and a half-transparent colour: every luma sample is its
// own mix of picture and colour, every chroma sample the mix by its block's
// mean coverage (within one level of rounding), whatever the image's width
// and offset, so wide and narrow runs of the blend give the same picture.
TEST_F(TextSubtitlesTest, PartialCoverageMixesEachSampleByItsOwnShare) {
  struct TCase {
    int width, height, x, y, w, h;
  };
  const TCase cases[] = {{67, 21, 0, 0, 67, 21}, {67, 21, 3, 1, 49, 18}, {67, 21, -5, 2, 40, 9},
                         {40, 10, 1, 0, 38, 10}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " image " << c.x << ","
                                    << c.y << " " << c.w << "x" << c.h);
    std::vector<unsigned char> bitmap(static_cast<size_t>(c.w) * c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) bitmap[static_cast<size_t>(y) * c.w + x] = (x * 37 + y * 11) % 256;
    ASS_Image image{};
    image.w = c.w;
    image.h = c.h;
    image.stride = c.w;
    image.bitmap = bitmap.data();
    image.color = 0xFFFFFF60;  // white, opacity 159 of 255
    image.dst_x = c.x;
    image.dst_y = c.y;
    TExactPicture picture(c.width, c.height);
    picture.Point();
    BlendAssImagesYUV420(&image, picture.Planes, picture.LineSizes, c.width, c.height);
    const double opacity = 159.0 / 255.0;
    auto coverage = [&](int x, int y) {
      const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h &&
                          x < c.width && y < c.height;
      return inside ? bitmap[static_cast<size_t>(y - c.y) * c.w + (x - c.x)] / 255.0 : 0.0;
    };
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const double a = coverage(x, y) * opacity;
        const double expected = 50 * (1 - a) + 235 * a;
        EXPECT_NEAR(picture.Y[static_cast<size_t>(y) * c.width + x], expected, 1.01)
            << "luma " << x << "," << y;
      }
    for (int cy = 0; cy < (c.height + 1) / 2; ++cy)
      for (int cx = 0; cx < (c.width + 1) / 2; ++cx) {
        const double a = (coverage(2 * cx, 2 * cy) + coverage(2 * cx + 1, 2 * cy) +
                          coverage(2 * cx, 2 * cy + 1) + coverage(2 * cx + 1, 2 * cy + 1)) /
                         4 * opacity;
        const size_t at = static_cast<size_t>(cy) * ((c.width + 1) / 2) + cx;
        EXPECT_NEAR(picture.U[at], 100 * (1 - a) + 128 * a, 1.01) << "U " << cx << "," << cy;
        EXPECT_NEAR(picture.V[at], 150 * (1 - a) + 128 * a, 1.01) << "V " << cx << "," << cy;
      }
  }
}

// Broken and mutated SubRip and ASS files are refused with a reason or read
// as far as they go, and rendering them at any time neither crashes nor
// hangs.
TEST_F(TextSubtitlesTest, MalformedSubtitleFilesAreHarmless) {
  const std::string srt =
      "1\n00:00:01,000 --> 00:00:02,000\n<b>HELLO</b> <font color=\"#ff0000\">RED</font>\n\n"
      "2\n00:00:02,500 --> 00:00:03,500\n{\\an8}SECOND {\\pos(10,10)}LINE\n";
  const std::string ass =
      "[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 240\n\n[V4+ Styles]\n"
      "Format: Name, Fontname, Fontsize, PrimaryColour, Alignment, Outline\n"
      "Style: Default,DejaVu Sans,20,&H00FFFFFF,2,1\n\n[Events]\n"
      "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
      "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\pos(160,120)\\fs30}MIDDLE\n"
      "Dialogue: 0,0:00:01.50,0:00:03.00,Default,,0,0,0,,{\\move(0,0,320,240)\\t(\\frz360)}MOVE\n";
  std::vector<std::pair<std::string, std::string>> files = {
      {"empty.srt", ""},
      {"garbage.srt", std::string("\x00\xff\xfe\x01 --> \n\n", 11)},
      {"backwards.srt", "1\n00:00:05,000 --> 00:00:01,000\nBACKWARDS\n"},
      {"huge_times.srt", "1\n99:99:99,999 --> 999999:00:00,000\nFAR\n"},
      {"no_events.ass", "[Script Info]\nPlayResX: 0\nPlayResY: -5\n[V4+ Styles]\nFormat: Name\n"},
      {"short_dialogue.ass",
       "[Script Info]\n[Events]\nFormat: Layer, Start, End, Text\nDialogue: 0,0:00:01.00\n"
       "Dialogue: 0,0:00:01.00,0:00:09.00,{\\pos(-99999,99999)\\fs400\\bord50}X\n"},
      {"long_line.srt", "1\n00:00:00,500 --> 00:00:03,000\n" + std::string(20000, 'W') + "\n"},
      {"open_tags.ass", ass.substr(0, ass.size() - 10) + "{\\b1{\\i1"},
  };
  std::mt19937 random(27);
  for (int mutant = 0; mutant < 12; ++mutant) {
    std::string text = mutant % 2 ? ass : srt;
    const int flips = 1 + mutant;
    for (int i = 0; i < flips; ++i)
      text[random() % text.size()] = static_cast<char>(random() % 256);
    if (mutant % 3 == 0) text.resize(random() % text.size());
    files.push_back({"mutant" + std::to_string(mutant) + (mutant % 2 ? ".ass" : ".srt"), text});
  }

  TTextSubtitles subtitles;
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    std::string error;
    const int track = subtitles.AddExternalTrack(Write(name, text), 0, nullptr, error);
    if (track < 0) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    subtitles.Select(track);
    TExactPicture picture(321, 241);
    picture.Point();
    TTextOverlay overlay;
    for (double at : {0.0, 1.2, 1.7, 2.6, 3.2, 1e6}) {
      subtitles.BlendYUV420(at, picture.Planes, picture.LineSizes, picture.Width, picture.Height);
      subtitles.RenderOverlay(at, 640, 480, picture.Width, picture.Height, overlay);
      size_t pixels = 0;
      for (const TTextOverlayPart& part : overlay.Parts) {
        EXPECT_EQ(part.Offset, pixels);
        pixels += static_cast<size_t>(part.Width) * part.Height;
        EXPECT_TRUE(part.X >= 0 && part.Y >= 0 && part.X + part.Width <= 640 &&
                    part.Y + part.Height <= 480);
      }
      EXPECT_EQ(overlay.Pixels.size(), pixels);
    }
  }
}

// Without libass a text subtitle stream is refused with the reason, and
// nothing is drawn.
TEST_F(TextSubtitlesTest, WithoutLibassTheReasonIsGiven) {
  FFLoader().UnloadLib(libASS);
  AVCodecContext* context = slot::avcodec_alloc_context3(nullptr);
  ASSERT_NE(context, nullptr);
  {
    // The inner scope destroys the subtitles before the context is freed and before libass is
    // loaded again, so the destructor also runs without the library.
    TTextSubtitles subtitles;
    std::string error;
    EXPECT_FALSE(subtitles.StartStream(context, nullptr, error));
    EXPECT_EQ(error, "Text subtitles are not drawn: libass is not loaded");
    EXPECT_FALSE(subtitles.Active());
    TExactPicture picture(16, 16);
    picture.Point();
    EXPECT_FALSE(subtitles.BlendYUV420(1.0, picture.Planes, picture.LineSizes, 16, 16));
  }
  slot::avcodec_free_context(&context);
  // The loader is shared by the whole process, so the library is put back for whatever runs next.
  ASSERT_TRUE(FFLoader().LoadLib(libASS)) << FFLoader().LastErrorMessage();
}
