// frame_grab.h alone: a picture of a generated clip at a time, without a
// window or a sound device, written as PNG and JPEG.

#include "mediasuite/frame_grab.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

TEST(FrameGrabApi, GrabsAPictureAndWritesItAsAnImage) {
  const std::string clip = std::string(TEST_BINARY_DIR) + "/public_api_blue.mkv";
  const std::string make = "ffmpeg -v error -y -f lavfi -i color=c=blue:s=64x48:r=25:d=2 "
                           "-c:v mpeg4 -pix_fmt yuv420p " + clip;
  ASSERT_EQ(std::system(make.c_str()), 0);

  TBitmap bitmap;
  std::string error;
  ASSERT_TRUE(GrabFrame(clip, 1000000, bitmap, &error)) << error;
  ASSERT_EQ(bitmap.Width(), 64);
  ASSERT_EQ(bitmap.Height(), 48);
  const uint8_t* pixel = bitmap.ScanLine(24) + 4 * 32;  // B, G, R, A
  EXPECT_GT(pixel[0], 200);
  EXPECT_LT(pixel[2], 60);

  TFrameGrabber grabber;
  ASSERT_TRUE(grabber.Open(clip)) << grabber.LastErrorMessage();
  EXPECT_GT(grabber.Duration(), 1900000);
  int64_t pts = -1;
  ASSERT_TRUE(grabber.Grab(1500000, bitmap, &pts)) << grabber.LastErrorMessage();
  EXPECT_EQ(pts, 1480000);  // the 25 fps picture covering 1.5 s

  for (const auto format : {TImageFileFormat::ifPNG, TImageFileFormat::ifJPEG}) {
    const std::string file = std::string(TEST_BINARY_DIR) + "/public_api_grab" +
                             (format == TImageFileFormat::ifPNG ? ".png" : ".jpg");
    std::remove(file.c_str());
    ASSERT_TRUE(SaveBitmapImage(bitmap, file, format, 90, &error)) << error;
    FILE* written = std::fopen(file.c_str(), "rb");
    ASSERT_NE(written, nullptr) << file;
    std::fseek(written, 0, SEEK_END);
    EXPECT_GT(std::ftell(written), 0);
    std::fclose(written);
  }
}
