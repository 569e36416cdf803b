/*
 * Checks the converter that turns decoded pictures into RGB, shares them with a drawable bitmap
 * and converts them back. Data runs from a YUV source through ToRGB into the converter's picture
 * buffer and its bitmap; BitmapToPicture copies drawing on the bitmap back to the picture, and
 * FromRGB writes that picture out as YUV. Everything after ToRGB needs its picture, and a change
 * of depth drops it. The colour tests use a picture of four coloured quadrants and compare within
 * tolerances that depend on the depth.
 */
#include "ffhelpers/format_converter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "media_test_support.h"

namespace {

// Channels are int so that differences and tolerances cannot wrap around.
struct Rgb {
  int r, g, b;
};

// A planar 4:2:0 picture with tightly packed planes.
struct YuvPicture {
  // The plane pointers refer to this object's own vectors. A copy would still point at the
  // source's samples, so pass it by reference. Width and height must be even, because the chroma
  // size is rounded down.
  int width, height;
  std::vector<uint8_t> y, u, v;
  const uint8_t* planes[4];
  uint8_t* writable[4];
  int lineSizes[4];

  // The vectors start out as zeros, so a result picture that was never written cannot pass for one
  // of the test colours.
  YuvPicture(int w, int h)
      : width(w), height(h), y(w * h), u((w / 2) * (h / 2)), v((w / 2) * (h / 2)) {
    planes[0] = writable[0] = y.data();
    planes[1] = writable[1] = u.data();
    planes[2] = writable[2] = v.data();
    planes[3] = writable[3] = nullptr;
    lineSizes[0] = w;
    lineSizes[1] = lineSizes[2] = w / 2;
    lineSizes[3] = 0;
  }
  uint8_t Y(int x, int yy) const { return y[yy * width + x]; }
  // Four pixels share one chroma sample. In a picture 50 wide, pixel (25, 17) reads index 8 * 25 +
  // 12 = 212.
  uint8_t U(int x, int yy) const { return u[(yy / 2) * (width / 2) + x / 2]; }
  uint8_t V(int x, int yy) const { return v[(yy / 2) * (width / 2) + x / 2]; }
};

// Studio-range BT.601 values of the primaries and white.
struct YuvColor {
  uint8_t y, u, v;
  Rgb rgb;
};
constexpr YuvColor kRed{81, 90, 240, {255, 0, 0}};
constexpr YuvColor kGreen{145, 54, 34, {0, 255, 0}};
constexpr YuvColor kBlue{41, 240, 110, {0, 0, 255}};
constexpr YuvColor kWhite{235, 128, 128, {255, 255, 255}};

// 50 x 36 (rows of odd byte length at 8 and 24 bits), quadrants red | green
// over blue | white, split at x = 24 and y = 18.
constexpr int kWidth = 50;
constexpr int kHeight = 36;
// Both split positions are even, so each 2 x 2 chroma block lies within one quadrant and needs no
// mixed colour.
const YuvColor& QuadrantColor(int x, int y) {
  if (y < 18) return x < 24 ? kRed : kGreen;
  return x < 24 ? kBlue : kWhite;
}

YuvPicture QuadrantPicture() {
  YuvPicture picture(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const YuvColor& c = QuadrantColor(x, y);
      picture.y[y * kWidth + x] = c.y;
      // Only the top left pixel of each 2 x 2 block writes the chroma sample, once per block.
      if (x % 2 == 0 && y % 2 == 0) {
        picture.u[(y / 2) * (kWidth / 2) + x / 2] = c.u;
        picture.v[(y / 2) * (kWidth / 2) + x / 2] = c.v;
      }
    }
  return picture;
}

// The bitmap's pixel at (x, y) as 8-bit channels, from its documented layout.
Rgb PixelAt(TBitmap& bitmap, int x, int y) {
  const uint8_t* p = bitmap.ScanLine(y) + x * PixelFormatBytes(bitmap.PixelFormat());
  // Stretches a channel to the full 0 to 255 range: the 5-bit maximum 31 gives 255, and a 2-bit 1
  // gives 255 / 3 = 85.
  const auto expand = [](unsigned value, int bits) {
    return static_cast<int>(value * 255 / ((1u << bits) - 1));
  };
  switch (bitmap.PixelFormat()) {
    case TPixelFormat::pf8bit:
      // Red sits in the low three bits, green in the next three and blue in the top two.
      return {expand(p[0] & 7, 3), expand((p[0] >> 3) & 7, 3), expand(p[0] >> 6, 2)};
    case TPixelFormat::pf15bit: {
      const unsigned v = p[0] | p[1] << 8;
      return {expand((v >> 10) & 31, 5), expand((v >> 5) & 31, 5), expand(v & 31, 5)};
    }
    case TPixelFormat::pf16bit: {
      const unsigned v = p[0] | p[1] << 8;
      return {expand(v >> 11, 5), expand((v >> 5) & 63, 6), expand(v & 31, 5)};
    }
    case TPixelFormat::pf24bit:
    case TPixelFormat::pf32bit:
      // The bytes are stored as blue, green, red, so they are read in reverse. The fourth byte at
      // 32 bits is not compared.
      return {p[2], p[1], p[0]};
  }
  return {};
}

void ExpectNear(const Rgb& actual, const Rgb& expected, int tolerance) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
}

// The loops over these depths make a new converter for each one. A converter kept from 15 would
// stay at 15 bits when asked for 16.
const int kDepths[] = {8, 15, 16, 24, 32};

using FormatConverterTest = LibrariesTest;

TEST_F(FormatConverterTest, DepthSelectsBitmapAndLibraryFormat) {
  TFormatConverter converter;
  EXPECT_EQ(converter.BitsPixel(), 32);
  EXPECT_EQ(converter.AVPixFmt(), AV_PIX_FMT_BGRA);
  EXPECT_EQ(converter.Bitmap().PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_TRUE(converter.Bitmap().AlphaDefined());
  EXPECT_EQ(converter.SwsFlags(), 4);

  struct Case {
    int request;
    int bitsPixel;
    AVPixelFormat avPixFmt;
    TPixelFormat bitmapFormat;
  };
  // The order matters, since one converter goes through all rows. The 24 between the two requests
  // for 16 takes it away from 15 bits, so the second request can select the real 16-bit format.
  const Case cases[] = {
      {8, 8, AV_PIX_FMT_BGR8, TPixelFormat::pf8bit},
      {15, 16, AV_PIX_FMT_RGB555LE, TPixelFormat::pf15bit},
      // 15-bit reports 16, so asking for 16 keeps 15-bit.
      {16, 16, AV_PIX_FMT_RGB555LE, TPixelFormat::pf15bit},
      {24, 24, AV_PIX_FMT_BGR24, TPixelFormat::pf24bit},
      {16, 16, AV_PIX_FMT_RGB565LE, TPixelFormat::pf16bit},
      {32, 32, AV_PIX_FMT_BGRA, TPixelFormat::pf32bit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    converter.SetBitsPixel(c.request);
    EXPECT_EQ(converter.BitsPixel(), c.bitsPixel);
    EXPECT_EQ(converter.AVPixFmt(), c.avPixFmt);
    EXPECT_EQ(converter.PixelFormat(), c.bitmapFormat);
    EXPECT_EQ(converter.Bitmap().PixelFormat(), c.bitmapFormat);
  }
}

TEST_F(FormatConverterTest, InvalidBitsPixelRaisesAndChangesNothing) {
  TFormatConverter converter;
  // Differs from the default of 32, so a refused value that reset the converter would be noticed
  // as well.
  converter.SetBitsPixel(24);
  for (int value : {12, 0, -32, 33}) {
    try {
      converter.SetBitsPixel(value);
      ADD_FAILURE() << "no exception for " << value;
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), "Invalid BitsPixel " + std::to_string(value));
    }
    EXPECT_EQ(converter.BitsPixel(), 24);
  }
}

TEST_F(FormatConverterTest, BitmapInfoDescribesTheRgbPicture) {
  TFormatConverter converter;
  // The samples stay zero, as only sizes and pointers are checked here.
  YuvPicture source(640, 480);
  ASSERT_TRUE(converter.ToRGB(source.planes, source.lineSizes, AV_PIX_FMT_YUV420P, 640, 480,
                              false))
      << converter.LastError();
  const TBitmapInfo& info = converter.BitmapInfo();
  EXPECT_EQ(info.Type, 0);
  EXPECT_EQ(info.Width, 640);
  EXPECT_EQ(info.Height, 480);
  // 640 pixels of 4 bytes each.
  EXPECT_EQ(info.WidthBytes, 2560);
  EXPECT_EQ(info.Planes, 1);
  EXPECT_EQ(info.BitsPixel, 32);
  ASSERT_NE(converter.PicturePtr(), nullptr);
  // The info points at the picture's own pixels and does not hold a copy, so the pointer is only
  // good as long as that picture is.
  EXPECT_EQ(info.Bits, converter.PicturePtr()->data[0]);
  EXPECT_EQ(converter.Bitmap().Width(), 640);
  EXPECT_EQ(converter.Bitmap().Height(), 480);

  // Asking for the current depth keeps the picture; another depth drops it.
  converter.SetBitsPixel(32);
  EXPECT_NE(converter.PicturePtr(), nullptr);
  converter.SetBitsPixel(24);
  EXPECT_EQ(converter.PicturePtr(), nullptr);
  EXPECT_EQ(converter.BitmapInfo().Width, 0);
  EXPECT_EQ(converter.BitmapInfo().Bits, nullptr);
}

// The picture buffer is reused and only grows.
TEST_F(FormatConverterTest, BufferOnlyGrows) {
  TFormatConverter converter;
  YuvPicture large(64, 48), small(32, 16);
  struct Step {
    const YuvPicture* picture;
    bool sameBuffer;  // as after the previous step
    int bufferSize;
  };
  // The small picture needs 32 * 16 * 4 = 2048 bytes and the large one 12288. The last step goes
  // back to the small one and must still report 12288, in the same buffer.
  const Step steps[] = {
      {&small, false, 32 * 16 * 4},
      {&small, true, 32 * 16 * 4},
      {&large, false, 64 * 48 * 4},
      {&small, true, 64 * 48 * 4},
  };
  const uint8_t* previous = nullptr;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.picture->width);
    ASSERT_TRUE(converter.ToRGB(s.picture->planes, s.picture->lineSizes, AV_PIX_FMT_YUV420P,
                                s.picture->width, s.picture->height, true));
    // The first step has no earlier buffer to compare with, so its sameBuffer value is not used.
    if (previous) {
      EXPECT_EQ(converter.Buffer() == previous, s.sameBuffer);
    }
    EXPECT_EQ(converter.BufferSize(), s.bufferSize);
    EXPECT_EQ(converter.PicturePtr()->data[0], converter.Buffer());
    previous = converter.Buffer();
  }
}

TEST_F(FormatConverterTest, RefusedFormatsFail) {
  TFormatConverter converter;
  YuvPicture source(32, 16);
  // The scaler cannot read hardware frames.
  EXPECT_FALSE(converter.ToRGB(source.planes, source.lineSizes, AV_PIX_FMT_VAAPI, 32, 16, true));
  EXPECT_EQ(converter.LastError(), "Cannot initialize the toRGB conversion context");
  EXPECT_EQ(converter.PicturePtr(), nullptr);
  // Without a converted picture these calls are errors of the caller and throw, unlike a refused
  // format, which returns false and sets LastError.
  EXPECT_THROW(converter.PictureToBitmap(), std::logic_error);
  EXPECT_THROW(converter.BitmapToPicture(), std::logic_error);
  EXPECT_THROW(converter.FromRGB(source.writable, source.lineSizes, AV_PIX_FMT_YUV420P, 32, 16),
               std::logic_error);

  // Uses the same converter again, which shows that a refused conversion does not block a later
  // one.
  ASSERT_TRUE(converter.ToRGB(source.planes, source.lineSizes, AV_PIX_FMT_YUV420P, 32, 16, true));
  EXPECT_FALSE(converter.FromRGB(source.writable, source.lineSizes, AV_PIX_FMT_VAAPI, 32, 16));
  EXPECT_EQ(converter.LastError(), "Cannot initialize the fromRGB conversion context");
  // A failed FromRGB leaves the RGB picture in place, so the caller can try another output format.
  EXPECT_NE(converter.PicturePtr(), nullptr);
  // More rows than were converted would be read past the picture.
  EXPECT_THROW(converter.FromRGB(source.writable, source.lineSizes, AV_PIX_FMT_YUV420P, 32, 18),
               std::invalid_argument);
}

// Each depth: the picture's first row is the bitmap's top row, and colours
// keep their channels.
TEST_F(FormatConverterTest, ColoursLandInTheBitmapTopRowFirst) {
  const YuvPicture source = QuadrantPicture();
  for (int depth : kDepths) {
    SCOPED_TRACE(depth);
    TFormatConverter converter;
    converter.SetBitsPixel(depth);
    ASSERT_TRUE(converter.ToRGB(source.planes, source.lineSizes, AV_PIX_FMT_YUV420P, kWidth,
                                kHeight, true))
        << converter.LastError();
    TBitmap& bitmap = converter.Bitmap();
    ASSERT_EQ(bitmap.Width(), kWidth);
    ASSERT_EQ(bitmap.Height(), kHeight);
    // 8 bits keep 2 bits of blue, and the scaler dithers: one step is 85.
    const int tolerance = depth == 8 ? 90 : 12;
    // The points include the corners but keep away from columns 23 to 25 and rows 17 to 19, where
    // the scaler may blend neighbouring quadrants. Column 49 and row 35 are the last ones and
    // would show a row or picture that ends too early.
    for (int y : {0, 9, 16, 20, 27, 35})
      for (int x : {0, 12, 22, 26, 37, 48, 49}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        ExpectNear(PixelAt(bitmap, x, y), QuadrantColor(x, y).rgb, tolerance);
      }
  }
}

// Each depth: picture -> bitmap, a white rectangle drawn on the bitmap,
// bitmap -> picture (byte for byte), picture -> 4:2:0 again.
TEST_F(FormatConverterTest, RoundTripThroughTheBitmap) {
  const YuvPicture source = QuadrantPicture();
  // Covers parts of all four quadrants. Its edges are even, so no chroma block is only half white.
  const TRect rect{20, 14, 30, 22};
  for (int depth : kDepths) {
    SCOPED_TRACE(depth);
    TFormatConverter converter;
    converter.SetBitsPixel(depth);
    ASSERT_TRUE(converter.ToRGB(source.planes, source.lineSizes, AV_PIX_FMT_YUV420P, kWidth,
                                kHeight, true));
    TBitmap& bitmap = converter.Bitmap();
    bitmap.Canvas().FillRect(rect, RGBColor(255, 255, 255));
    // Drawing changes the bitmap alone. Without this copy FromRGB would convert the picture as it
    // was before the rectangle.
    converter.BitmapToPicture();

    const AVPicture* picture = converter.PicturePtr();
    // Only the pixels of a row are compared, 150 bytes at 24 bits, because the two sides may pad
    // their rows differently.
    const size_t rowBytes = static_cast<size_t>(kWidth) * PixelFormatBytes(bitmap.PixelFormat());
    for (int y = 0; y < kHeight; ++y)
      ASSERT_EQ(std::memcmp(picture->data[0] + y * picture->linesize[0], bitmap.ScanLine(y),
                            rowBytes),
                0)
          << "row " << y;

    YuvPicture result(kWidth, kHeight);
    ASSERT_TRUE(converter.FromRGB(result.writable, result.lineSizes, AV_PIX_FMT_YUV420P, kWidth,
                                  kHeight))
        << converter.LastError();
    // The scaler reads 5-bit channels back as v << 3 (white as 248).
    const int tolerance = depth == 8 ? 12 : depth <= 16 ? 8 : 4;
    struct Probe {
      int x, y;
      YuvColor expected;
    };
    // The first four points lie outside the rectangle and must keep their quadrant's colour. Point
    // (25, 17) was green and turns white only through the drawing, while (24, 18) was white
    // before.
    const Probe probes[] = {
        {6, 4, kRed}, {42, 4, kGreen}, {6, 30, kBlue}, {42, 30, kWhite}, {24, 18, kWhite},
        {25, 17, kWhite},
    };
    for (const Probe& p : probes) {
      SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
      // With 5-bit channels white comes back as 248, so its luma is about 16 + 219 * 248 / 255 =
      // 229. That is 6 below the expected 235 and within the tolerance of 8.
      EXPECT_NEAR(result.Y(p.x, p.y), p.expected.y, tolerance);
      EXPECT_NEAR(result.U(p.x, p.y), p.expected.u, tolerance);
      EXPECT_NEAR(result.V(p.x, p.y), p.expected.v, tolerance);
    }
  }
}

}  // namespace
