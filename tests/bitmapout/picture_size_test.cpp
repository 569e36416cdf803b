// A picture size change in the middle of a clip: the slot buffers are
// re-allocated by the play thread while the decoder waits, the delivered
// bitmaps change size once and keep showing the right colour.

#include <string>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "tests/bitmapout/bitmap_player_rig.h"

namespace {

// 1 s of red 1280 x 720, then 1 s of blue 640 x 360, as one MPEG-2 video
// stream in MPEG-TS (the two halves are joined byte for byte; the second
// carries its own sequence header and continues the timestamps).
std::string SizeChangeClip() {
  const std::string args = "-c:v mpeg2video -q:v 4 -g 5 -an -muxdelay 0 -muxpreload 0";
  const std::string big =
      MakeMedia("size_change_a.ts", "-f lavfi -i color=c=red:s=1280x720:r=25:d=1 " + args);
  const std::string small = MakeMedia(
      "size_change_b.ts",
      "-f lavfi -i color=c=blue:s=640x360:r=25:d=1 " + args + " -output_ts_offset 1");
  if (big.empty() || small.empty()) return "";
  const std::string joined = std::string(TEST_BINARY_DIR) + "/util_media/size_change.ts";
  const std::string command = "cat '" + big + "' '" + small + "' > '" + joined + "'";
  return std::system(command.c_str()) == 0 ? joined : "";
}

}  // namespace

// (Under ThreadSanitizer the large copies make the 2 s take much longer:
// the wait allows for that.)
TEST_F(BitmapPlayerTest, SizeChangeReallocatesTheBuffersAndKeepsPlaying) {
  for (const bool onDecode : {false, true}) {
    SCOPED_TRACE(onDecode ? "ConvertOnDecode" : "convert at display");
    Restart();
    Player().SetConvertOnDecode(onDecode);
    RecordPictures();
    Play(SizeChangeClip());
    ASSERT_TRUE(WaitUntil([&] {
      const auto pictures = Pictures();
      return !pictures.empty() && pictures.back().Pts >= 1700000;
    }, 120000)) << Player().LastErrorMessage() << "; " << PictureCount() << " pictures, the last at "
        << (PictureCount() ? Pictures().back().Pts : -1) << " µs";

    int changes = 0, big = 0, small = 0;
    const auto pictures = Pictures();
    for (size_t i = 0; i < pictures.size(); ++i) {
      const TDeliveredPicture& p = pictures[i];
      if (i > 0 && p.Width != pictures[i - 1].Width) ++changes;
      if (p.Width == 1280 && p.Height == 720) {
        ++big;
        EXPECT_TRUE(Near(p.Centre, kRed, 80)) << p.Pts << " " << Describe(p.Centre);
      } else if (p.Width == 640 && p.Height == 360) {
        ++small;
        EXPECT_TRUE(Near(p.Centre, kBlue, 80)) << p.Pts << " " << Describe(p.Centre);
        EXPECT_GE(p.Pts, 900000);
      } else {
        ADD_FAILURE() << "a bitmap of " << p.Width << " x " << p.Height;
      }
      EXPECT_NEAR(p.Aspect, 16.0f / 9.0f, 1e-3);
    }
    EXPECT_EQ(changes, 1);
    EXPECT_GT(big, 10);
    EXPECT_GT(small, 10);
    EXPECT_EQ(EngineOf(Player()).LastPictureWidth(), 640);
    EXPECT_EQ(EngineOf(Player()).LastPictureHeight(), 360);
  }
}
