// Pictures handed to the application: RGB bitmaps on the main thread with
// the colour of their second, their aspect ratio and a position relative to
// the media start; the raw picture on the play thread; one conversion per
// picture with ConvertOnDecode however often it is shown; nothing converted
// without display handlers while the timing goes on.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <string>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "tests/bitmapout/bitmap_player_rig.h"

namespace {

// The colour clip starting at 2 s (its first timestamp), 320 x 180.
std::string LateStartClip() {
  const std::string clip = ColourClip(320, 180, 25);
  if (clip.empty()) return "";
  return MakeMedia("colours_320x180_start2s.mkv",
                   "-i '" + clip + "' -c copy -output_ts_offset 2");
}

}  // namespace

// Each delivered bitmap shows the colour of the second its pts falls in
// (away from the changes), arrives on the main thread, is 320 x 180 with
// aspect ratio 16:9, and positions count from the media start although
// the file starts at 2 s: the first picture and the first audio bitmap
// report a position near 0. The images are cleared once at the open. Run
// converting at display, on decode, and without the video filters (the
// picture is scaled into the buffer).
TEST_F(BitmapPlayerTest, BitmapsCarryTheColourOfTheirSecondOnTheMainThread) {
  struct TCase {
    const char* name;
    bool onDecode;
    bool noFilters;
  };
  for (const TCase& c : {TCase{"convert at display", false, false},
                         TCase{"ConvertOnDecode", true, false},
                         TCase{"DisableVideoFilter", true, true}}) {
    SCOPED_TRACE(c.name);
    Restart();
    Player().SetConvertOnDecode(c.onDecode);
    Player().SetDisableVideoFilter(c.noFilters);
    RecordPictures();
    std::atomic<int> videoClears{0}, audioClears{0};
    Player().OnClearVideo = [&](TFFBasePlayer*) { ++videoClears; };
    Player().OnClearAudio = [&](TFFBasePlayer*) { ++audioClears; };
    std::atomic<int64_t> firstAudioPts{INT64_MIN};
    Player().OnDisplayAudio = [&](TFFBasePlayer*, TBitmap*, float, int64_t pts) {
      int64_t unset = INT64_MIN;
      firstAudioPts.compare_exchange_strong(unset, pts);
    };
    Play(LateStartClip());
    ASSERT_TRUE(WaitUntil([&] {
      const auto pictures = Pictures();
      return !pictures.empty() && pictures.back().Pts >= 3700000;
    })) << Player().LastErrorMessage();

    const auto pictures = Pictures();
    EXPECT_LT(pictures.front().Pts, 100000);
    EXPECT_GE(pictures.front().Pts, 0);
    EXPECT_NE(firstAudioPts.load(), INT64_MIN);
    EXPECT_LT(firstAudioPts.load(), 300000);
    EXPECT_GE(firstAudioPts.load(), -1);
    int checked[4] = {0, 0, 0, 0};
    for (const TDeliveredPicture& p : pictures) {
      EXPECT_TRUE(p.OnMainThread);
      EXPECT_EQ(p.Width, 320);
      EXPECT_EQ(p.Height, 180);
      EXPECT_NEAR(p.Aspect, 16.0f / 9.0f, 1e-4);
      const int second = static_cast<int>(p.Pts / 1000000);
      const int64_t within = p.Pts % 1000000;
      if (second < 0 || second > 3 || within < 100000 || within > 900000) continue;
      EXPECT_EQ(ColourIndex(p.Centre), second)
          << "at " << p.Pts << " µs the picture is " << Describe(p.Centre);
      ++checked[second];
    }
    for (int second = 0; second < 4; ++second) EXPECT_GT(checked[second], 0) << second;
    EXPECT_EQ(videoClears.load(), 1);
    EXPECT_EQ(audioClears.load(), 1);
  }
}

// VideoHook: what OnVideoHook draws on the bitmap (a white square) is in
// the picture delivered; clearing `update` keeps the decoded picture.
TEST_F(BitmapPlayerTest, VideoHookDrawingReachesTheDeliveredPicture) {
  for (const bool update : {true, false}) {
    SCOPED_TRACE(update ? "update" : "no update");
    Restart();
    RecordPictures(20, 20);
    Player().SetVideoHook(true);
    Player().OnVideoHook = [update](TFFBasePlayer*, TBitmap* bitmap, int64_t, bool& apply) {
      bitmap->Canvas().FillRect(TRect{0, 0, 40, 40}, RGBColor(255, 255, 255));
      apply = update;
    };
    Play(ColourClip(320, 180, 25));
    ASSERT_TRUE(WaitUntil([&] { return PictureCount() > 10; }));
    for (const TDeliveredPicture& p : Pictures()) {
      EXPECT_EQ(Near(p.Probe, TRGB{255, 255, 255}, 30), update) << Describe(p.Probe);
      EXPECT_EQ(ColourIndex(p.Centre), static_cast<int>(p.Pts / 1000000))
          << "at " << p.Pts << " µs: " << Describe(p.Centre);
    }
  }
}

// OnDisplayFrame gets the picture in the output pixel format (4:2:0
// planar) with its size, on the play thread: the luma of the red first
// second is 81 (limited range), the chroma planes are half size.
TEST_F(BitmapPlayerTest, RawPictureHasTheOutputFormatAndSize) {
  std::mutex lock;
  int frames = 0, wrongThread = 0, wrongFormat = 0, wrongSize = 0, redLuma = 0;
  Player().OnDisplayFrame = [&](TFFBasePlayer*, AVPicture* picture, int format, int width,
                                int height, float aspect, int64_t pts) {
    std::lock_guard<std::mutex> guard(lock);
    ++frames;
    wrongThread += IsMainThread();
    wrongFormat += format != AV_PIX_FMT_YUV420P;
    wrongSize += width != 320 || height != 180 || std::fabs(aspect - 16.0f / 9.0f) > 1e-4 ||
                 picture->linesize[0] < 320 || picture->linesize[1] < 160;
    if (pts > 200000 && pts < 800000) {
      const uint8_t y = picture->data[0][90 * picture->linesize[0] + 160];
      const uint8_t v = picture->data[2][45 * picture->linesize[2] + 80];
      redLuma += std::abs(y - 81) <= 3 && v > 200;
    }
  };
  Play(ColourClip(320, 180, 25));
  ASSERT_TRUE(WaitUntil([&] { return Player().CurrentPTS() > 1200000; }));
  std::lock_guard<std::mutex> guard(lock);
  EXPECT_GT(frames, 20);
  EXPECT_EQ(wrongThread, 0);
  EXPECT_EQ(wrongFormat, 0);
  EXPECT_EQ(wrongSize, 0);
  EXPECT_GT(redLuma, 5);
}

// Redisplays of a paused picture: with ConvertOnDecode every picture was
// converted exactly once, when it was decoded, so five redraws convert
// nothing more; converting at display converts at every redraw.
TEST_F(BitmapPlayerTest, ConvertOnDecodeConvertsEachPictureOnce) {
  for (const bool onDecode : {true, false}) {
    SCOPED_TRACE(onDecode ? "ConvertOnDecode" : "convert at display");
    Restart();
    Player().SetConvertOnDecode(onDecode);
    RecordPictures();
    Play(ColourClip(320, 180, 25));
    ASSERT_TRUE(WaitUntil([&] { return Player().CurrentPTS() > 1000000; }));
    Player().Pause();
    ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psPause; }));
    // Whatever the decoder queued before the pause is converted once the
    // count stands still.
    int64_t before = -1;
    ASSERT_TRUE(WaitUntil([&] {
      const int64_t count = Player().VideoConversions();
      WaitUntil([] { return false; }, 300);
      before = Player().VideoConversions();
      return before == count;
    }));
    const size_t shown = PictureCount();
    std::set<int64_t> distinct;
    for (const TDeliveredPicture& p : Pictures()) distinct.insert(p.Pts);
    const int64_t lateDrops = EngineOf(Player()).CurrentVideoState()->Play.FrameDropsLate.load();
    for (int i = 0; i < 5; ++i) {
      const size_t count = PictureCount();
      Player().Redraw();
      ASSERT_TRUE(WaitUntil([&] { return PictureCount() > count; }));
    }
    EXPECT_EQ(PictureCount(), shown + 5);
    if (onDecode) {
      EXPECT_EQ(Player().VideoConversions(), before);
      // Every decoded picture once: those shown, those dropped late and at
      // most the queue's three still waiting.
      const auto pictures = static_cast<int64_t>(distinct.size());
      EXPECT_LE(before, pictures + lateDrops + 3);
      EXPECT_GE(before, pictures);
    } else {
      EXPECT_EQ(Player().VideoConversions(), before + 5);
    }
    // The redrawn picture is the one on screen at the pause.
    const TDeliveredPicture last = Pictures().back();
    EXPECT_EQ(ColourIndex(last.Centre), static_cast<int>(last.Pts / 1000000))
        << "at " << last.Pts << " µs: " << Describe(last.Centre);
  }
}

// Without OnDisplayFrame and OnDisplayVideo no picture is converted or
// handed out, yet pictures are shown on time and the position moves on.
TEST_F(BitmapPlayerTest, WithoutDisplayHandlersNothingIsConvertedAndTimingGoesOn) {
  Player().SetConvertOnDecode(true);
  Play(ColourClip(320, 180, 25));
  ASSERT_TRUE(WaitUntil([&] { return Player().CurrentPTS() > 1500000; }));
  EXPECT_EQ(Player().VideoConversions(), 0);
  EXPECT_GT(Player().PlaybackStats().PicturesShown, 0);
  int64_t pts = 0;
  Player().GetCurrentFrame(pts);
  EXPECT_EQ(pts, -1);
}

// GetCurrentFrame: the picture on screen in RGB at its pts.
TEST_F(BitmapPlayerTest, CurrentFrameIsThePictureOnScreen) {
  for (const bool onDecode : {false, true}) {
    SCOPED_TRACE(onDecode ? "ConvertOnDecode" : "convert at display");
    Restart();
    Player().SetConvertOnDecode(onDecode);
    RecordPictures();
    Play(ColourClip(320, 180, 25));
    ASSERT_TRUE(WaitUntil([&] { return Player().CurrentPTS() > 2300000; }));
    Player().Pause();
    ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psPause; }));
    int64_t pts = -1;
    TBitmap* frame = Player().GetCurrentFrame(pts);
    EXPECT_GT(pts, 2200000);
    ASSERT_EQ(frame->Width(), 320);
    ASSERT_EQ(frame->Height(), 180);
    EXPECT_EQ(ColourIndex(PixelOf(*frame, 160, 90)), 2) << Describe(PixelOf(*frame, 160, 90));
  }
}
