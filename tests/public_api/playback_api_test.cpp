// mediasuite.h: what an embedder does end to end, through the shared
// library only. A generated red clip is served from memory (a TMemoryStream
// named by a "memory:" URL), played by the headless bitmap player on this
// (main) thread's queue, and its pictures arrive as red bitmaps.

#include "mediasuite/mediasuite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

TEST(PlaybackApi, MemoryServedClipPlaysIntoBitmaps) {
  const std::string clip = std::string(TEST_BINARY_DIR) + "/public_api_red.mkv";
  const std::string make = "ffmpeg -v error -y -f lavfi -i color=c=red:s=64x48:r=25:d=1 "
                           "-c:v mpeg4 -pix_fmt yuv420p " + clip;
  ASSERT_EQ(std::system(make.c_str()), 0);

  InitMainThread();
  TMemoryStream source;
  ASSERT_TRUE(source.LoadFromFile(clip));
  DIRUzurad player;
  ASSERT_TRUE(player.LoadAVLib("")) << player.LastErrorMessage();
  ASSERT_TRUE(RegisterMemoryProtocol(false));
  player.SetDisableAudio(true);
  player.SetEndAction(eaReportEnd);

  std::atomic<int> pictures{0};
  int red = 0, green = 0, blue = 0;
  std::atomic<bool> ended{false};
  player.OnDisplayVideo = [&](TFFBasePlayer*, TBitmap* bitmap, float, int64_t) {
    // 24 or 32 bits: B, G, R (, A) bytes, rows top-down.
    const int bytes = PixelFormatBytes(bitmap->PixelFormat());
    const uint8_t* pixel =
        bitmap->ScanLine(bitmap->Height() / 2) + bytes * (bitmap->Width() / 2);
    blue = pixel[0];
    green = pixel[1];
    red = pixel[2];
    ++pictures;
  };
  player.OnState = [&](TFFBasePlayer*, TPlayState state) {
    if (state == psEnd) ended = true;
  };
  ASSERT_TRUE(player.Open("memory:" + std::to_string(source.Handle()), false))
      << player.LastErrorMessage();
  EXPECT_TRUE(WaitWhileServing([&] { return ended.load(); }, 60000));
  EXPECT_GT(pictures.load(), 0);
  EXPECT_GT(red, 200);
  EXPECT_LT(green, 60);
  EXPECT_LT(blue, 60);
  EXPECT_EQ(player.MediaInfo().VideoStreamCount(), 1);
  player.Stop(true);
}
