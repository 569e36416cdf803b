// The picture as the application sees it: GetCurrentFrame (the picture on
// screen, pts -1 before the first) and OnVideoHook (drawing on the picture
// before it is queued).

#include <atomic>
#include <string>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "tests/sdlout/window_rig.h"
#include "platform/bitmap.h"

namespace {

// The colour of the bitmap's pixel (x, y) (32-bit: B, G, R, A bytes).
TRGB BitmapPixel(TBitmap& bitmap, int x, int y) {
  const uint8_t* p = bitmap.ScanLine(y) + x * 4;
  return TRGB{p[2], p[1], p[0]};
}

}  // namespace

// While the decoder is held in the video hook no picture has been shown:
// pts -1 and a black bitmap of the stream's size. Then the picture on
// screen comes back with its pts and its colour.
TEST_F(SDLWindowTest, GetCurrentFrameReturnsThePictureOnScreen) {
  std::atomic<bool> entered{false}, release{false};
  Player().SetVideoHook(true);
  Player().OnVideoHook = [&](TFFBasePlayer*, TBitmap*, int64_t, bool& update) {
    entered = true;
    while (!release) usleep(1000);
    update = false;
  };
  TVideoWindow window(1, 320, 180);
  window.Widget().SetPlayer(&Player());
  ASSERT_TRUE(Player().Open(ColourClip(320, 180, 25), window.Widget().Handle(), false));
  ASSERT_TRUE(
      WaitUntil([&] { return entered && EngineOf(Player()).CurrentVideoState() != nullptr; }));

  int64_t pts = 0;
  TBitmap* bitmap = Player().GetCurrentFrame(pts);
  EXPECT_EQ(pts, -1);
  ASSERT_EQ(bitmap->Width(), 320);
  ASSERT_EQ(bitmap->Height(), 180);
  EXPECT_TRUE(Near(BitmapPixel(*bitmap, 160, 90), kBlack, 0));

  release = true;
  ASSERT_TRUE(WaitUntil([&] { return DisplayedPts() >= 200000; }));
  bitmap = Player().GetCurrentFrame(pts);
  ASSERT_GE(pts, 0);
  ASSERT_EQ(bitmap->Width(), 320);
  const TRGB colour = BitmapPixel(*bitmap, 160, 90);
  EXPECT_EQ(ColourIndex(colour), static_cast<int>(pts / 1000000)) << Describe(colour);
}

// A hook that paints the left half magenta changes what is shown; with
// update cleared the decoded picture is shown unchanged. The hook gets the
// picture's pts from the media start.
TEST_F(SDLWindowTest, VideoHookDrawsOnThePicture) {
  const TRGB magenta{255, 0, 255};
  for (const bool update : {true, false}) {
    SCOPED_TRACE(update ? "update" : "no update");
    std::atomic<int64_t> firstPts{-2};
    Player().SetVideoHook(true);
    Player().OnVideoHook = [&](TFFBasePlayer*, TBitmap* bitmap, int64_t pts, bool& keep) {
      int64_t none = -2;
      firstPts.compare_exchange_strong(none, pts);
      bitmap->Canvas().FillRect(TRect{0, 0, bitmap->Width() / 2, bitmap->Height()},
                                RGBColor(255, 0, 255));
      keep = update;
    };
    TVideoWindow window(1, 320, 180);
    PlayIn(window, ColourClip(320, 180, 25));
    const uintptr_t handle = window.Widget().Handle();
    const TShot shot = WaitForShot(handle, [&](const TShot& s) {
      const int right = ColourIndex(s.At(240, 90));
      return right >= 0 && (update ? Near(s.At(80, 90), magenta) : ColourIndex(s.At(80, 90)) == right);
    });
    const TRGB left = shot.At(80, 90);
    if (update)
      EXPECT_TRUE(Near(left, magenta)) << Describe(left);
    else
      EXPECT_EQ(ColourIndex(left), ColourIndex(shot.At(240, 90))) << Describe(left);
    EXPECT_EQ(firstPts.load(), 0);
    Player().Stop(true);
    Player().OnVideoHook = nullptr;
  }
}
