// bitmap_player.h alone: the bitmap player's own operations without media.

#include "mediasuite/bitmap_player.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/rational.h>  // AVRational is the application's to make
}

TEST(BitmapPlayerApi, OperationsWithoutMedia) {
  DIRUzurad player;
  EXPECT_EQ(player.ClassName(), "DIRUzurad");
  player.SetConvertOnDecode(true);
  EXPECT_TRUE(player.ConvertOnDecode());
  player.OnDisplayVideo = [](TFFBasePlayer*, TBitmap*, float, int64_t) {};
  player.OnDisplayAudio = [](TFFBasePlayer*, TBitmap*, float, int64_t) {};
  player.OnMeasureAudioScreen = [](TFFBasePlayer*, int& width, int& height) {
    width = 320;
    height = 240;
  };
  // Starts with ones so that the zero checked below proves the call wrote the result even without
  // playback.
  TRect video{1, 1, 1, 1};
  player.ScreenRectToVideoRect(TRect{0, 0, 100, 100}, TRect{10, 10, 20, 20}, video);
  EXPECT_EQ(video.Right, 0);  // no playback: all zeros
  // A sample aspect ratio of 0/1 counts as unknown and is treated as square pixels, leaving 200 /
  // 100 = 2.0.
  EXPECT_FLOAT_EQ(DIRUzurad::PictureAspectRatio(200, 100, AVRational{0, 1}), 2.0f);
  // The 7 must be overwritten: -1 is the mark for no picture.
  int64_t pts = 7;
  player.GetCurrentFrame(pts);
  EXPECT_EQ(pts, -1);  // no picture
  EXPECT_EQ(player.VideoConversions(), 0);
  // Without a file the count is -1, which keeps "nothing open" apart from a file with 0 streams.
  EXPECT_EQ(player.MediaInfo().StreamCount(), -1);  // complete type
  EXPECT_FALSE(player.Open("/no/such/file.mp4", false));
  EXPECT_FALSE(player.LastErrorMessage().empty());
}
