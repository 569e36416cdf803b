// Where pictures go on screen: the 32-bit aspect ratio decides rows at the
// edges, a forced aspect overrides the picture's, and the default display
// size follows the picture's shape.

#include <gtest/gtest.h>

#include "engine/player/player_engine.h"
#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine/video/display_rect.h"

TEST(DisplayRectTest, PlacesPicturesKeepingTheirAspect) {
  const struct {
    const char* name;
    float forced;
    AVRational sar;
    int picWidth, picHeight, screenWidth, screenHeight;
    int x, y, width, height;
  } cases[] = {
      // 640 / 1.7777778f is just below 360: 359, made even.
      {"1080p in 640x480", 0, {1, 1}, 1920, 1080, 640, 480, 0, 61, 640, 358},
      {"1080p in 800x600", 0, {1, 1}, 1920, 1080, 800, 600, 0, 76, 800, 448},
      {"exact fit", 0, {1, 1}, 640, 480, 640, 480, 0, 0, 640, 480},
      {"unknown sample aspect counts as square", 0, {0, 1}, 640, 480, 640, 480, 0, 0, 640, 480},
      {"anamorphic 720x576 at 16:15", 0, {16, 15}, 720, 576, 800, 600, 0, 0, 800, 600},
      {"forced 4:3 in 800x600", 4.0f / 3, {1, 1}, 1920, 1080, 800, 600, 0, 0, 800, 600},
      {"forced 4:3 in 1000x600", 4.0f / 3, {1, 1}, 1920, 1080, 1000, 600, 100, 0, 800, 600},
      {"tall picture is centred across", 0, {1, 1}, 100, 200, 640, 480, 200, 0, 240, 480},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRect rect;
    CalculateDisplayRect(rect, 0, 0, c.forced, c.sar, c.picWidth, c.picHeight,
                         c.screenHeight, c.screenWidth);
    EXPECT_EQ(rect.Left, c.x);
    EXPECT_EQ(rect.Top, c.y);
    EXPECT_EQ(rect.Right - rect.Left, c.width);
    EXPECT_EQ(rect.Bottom - rect.Top, c.height);
  }
}

TEST(DisplayRectTest, OffsetsByTheScreenOriginAndNeverCollapses) {
  TRect rect;
  CalculateDisplayRect(rect, 10, 20, 0, {1, 1}, 1920, 1080, 480, 640);
  EXPECT_EQ(rect.Left, 10);
  EXPECT_EQ(rect.Top, 81);
  // A screen too small for any even size still gets one pixel.
  CalculateDisplayRect(rect, 0, 0, 0, {1, 1}, 1920, 1080, 1, 1);
  EXPECT_EQ(rect.Right - rect.Left, 1);
  EXPECT_EQ(rect.Bottom - rect.Top, 1);
}
