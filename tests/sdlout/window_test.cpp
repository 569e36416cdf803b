// The output window's life: resizes and exposures redraw the picture (also
// while paused), the output moves to another window, a pop-up window opens
// when no window is given (one of a set size before its first picture), the
// window is cleared (or not) at the close, and
// a window that goes away stops the playback first.

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "tests/sdlout/window_rig.h"

namespace {

// 4 s, 320 x 180 (16:9), 25 pictures a second, one colour a second.
std::string Clip() { return ColourClip(320, 180, 25); }

// Waits until the player's display rectangle is r and the window shows a
// picture filling it; the colour index shown, or -3.
int WaitForPictureIn(TCustomPlayer& player, uintptr_t window, const TRect& r) {
  if (!WaitUntil([&] { return SameRect(player.DisplayRect(), r); })) {
    ADD_FAILURE() << "display rectangle " << Describe(player.DisplayRect()) << ", expected "
                  << Describe(r);
    return -3;
  }
  int colour = -3;
  WaitForShot(window, [&](const TShot& shot) {
    colour = PictureColourIn(shot, r);
    return colour >= 0;
  });
  return colour;
}

// Every step of the start is recorded, in the order a playback with video
// takes them; the renderer is ready by the time the first picture is decoded.
void ExpectEveryStartStepInOrder(const TPlaybackStatsSnapshot& stats) {
  const double* ms = stats.StartupMs;
  for (int step = 0; step < ssStepCount; ++step) EXPECT_FALSE(std::isnan(ms[step])) << step;
  EXPECT_LE(ms[ssInputOpened], ms[ssStreamsProbed]);
  EXPECT_LE(ms[ssStreamsProbed], ms[ssDecodersOpened]);
  EXPECT_LE(ms[ssDecodersOpened], ms[ssFirstPictureDecoded]);
  EXPECT_LE(ms[ssRendererReady], ms[ssFirstPictureDecoded]);
  EXPECT_LE(ms[ssFirstPictureDecoded], ms[ssFirstUpload]);
  EXPECT_LE(ms[ssFirstUpload], ms[ssFirstPresent]);
}

}  // namespace

// The resize reported by the widget reaches SDL through the play thread:
// the picture follows the window while playing and while paused, and a
// paused picture stays the same picture.
TEST_F(SDLWindowTest, ResizeRedrawsThePictureAtTheNewSize) {
  std::atomic<int> renders{0};
  Player().OnVideoRender = [&](TFFBasePlayer*) { ++renders; };
  TVideoWindow window(1, 400, 300);
  PlayIn(window, Clip());
  const uintptr_t handle = window.Widget().Handle();
  EXPECT_GE(WaitForPictureIn(Player(), handle, TRect{0, 38, 400, 262}), 0);

  ASSERT_TRUE(window.ResizeWidgets(640, 360));
  EXPECT_GE(WaitForPictureIn(Player(), handle, TRect{0, 0, 640, 360}), 0) << "while playing";

  Player().Pause();
  ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psPause; }));
  Settle(200);
  const int64_t pausedPts = DisplayedPts();
  const int rendersBefore = renders;
  ASSERT_TRUE(window.ResizeWidgets(480, 480));
  const int colour = WaitForPictureIn(Player(), handle, TRect{0, 106, 480, 374});
  EXPECT_EQ(colour, static_cast<int>(pausedPts / 1000000)) << "while paused";
  EXPECT_EQ(DisplayedPts(), pausedPts);
  EXPECT_GT(renders.load(), rendersBefore) << "OnVideoRender before the redraw";
  Player().Stop(true);
  Player().OnVideoRender = nullptr;
}

// A paused picture comes back after the window was hidden and shown again
// (the widget reports the exposure).
TEST_F(SDLWindowTest, ExposureRedrawsAPausedPicture) {
  TVideoWindow window(1, 400, 300);
  PlayIn(window, Clip(), 0, true);
  const uintptr_t handle = window.Widget().Handle();
  const TRect rect{0, 38, 400, 262};
  ASSERT_EQ(WaitForPictureIn(Player(), handle, rect), 0);

  window.Window().hide();
  ASSERT_TRUE(WaitUntil([&] { return !WindowInfo(handle).Viewable; }));
  window.Window().show();
  EXPECT_EQ(WaitForPictureIn(Player(), handle, rect), 0);
}

// SetScreenHandle moves the output to another widget, playing or paused;
// the first widget's window stays mapped.
TEST_F(SDLWindowTest, SetScreenHandleMovesThePictureToAnotherWindow) {
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "playing");
    TVideoWindow window(2, 320, 180);
    PlayIn(window, Clip(), 0, paused);
    const uintptr_t first = window.Widget(0).Handle();
    const uintptr_t second = window.Widget(1).Handle();
    const TRect rect{0, 0, 320, 180};
    ASSERT_GE(WaitForPictureIn(Player(), first, rect), 0);

    window.Widget(1).SetPlayer(&Player());
    Player().SetScreenHandle(second);
    EXPECT_EQ(Player().ScreenHandle(), second);
    EXPECT_GE(WaitForPictureIn(Player(), second, rect), 0);
    EXPECT_TRUE(WindowInfo(first).Viewable);
    if (paused) {
      EXPECT_EQ(WaitForPictureIn(Player(), second, rect), 0);
    }

    // The handle in use already: nothing changes.
    Player().SetScreenHandle(second);
    EXPECT_EQ(Player().ScreenHandle(), second);
    Player().Stop(true);
  }
}

// Without a window the player opens a pop-up window of the picture's size
// and plays in it.
TEST_F(SDLWindowTest, PopUpWindowOpensAndPlays) {
  ASSERT_TRUE(Player().Open(Clip(), 0, false)) << Player().LastErrorMessage();
  ASSERT_TRUE(WaitUntil([&] { return WindowInfo(Player().ScreenHandle()).Viewable; }))
      << Player().LastErrorMessage() << " handle " << Player().ScreenHandle() << " state "
      << Player().PlayState() << " exists " << WindowInfo(Player().ScreenHandle()).Exists;
  const uintptr_t popup = Player().ScreenHandle();
  const TWindowInfo info = WindowInfo(popup);
  EXPECT_EQ(info.Width, 320);
  EXPECT_EQ(info.Height, 180);
  EXPECT_GE(WaitForPictureIn(Player(), popup, TRect{0, 0, 320, 180}), 0);
}

// A pop-up of a set size is on screen, cleared, while its first picture is
// still on its way (held here on the decoder thread); the start's steps are
// recorded in the order they were taken, the window made before the
// picture was decoded.
TEST_F(SDLWindowTest, SizedPopUpShowsBeforeItsFirstPictureAndRecordsTheStart) {
  std::atomic<bool> release{false};
  struct TRelease {
    std::atomic<bool>& flag;
    ~TRelease() { flag.store(true); }
  } releaseOnExit{release};
  Player().SetScreenWidth(320);
  Player().SetScreenHeight(180);
  Player().SetFrameHook(true);
  // Owned by the hook: a call already under way when the hook is taken
  // away may still count after this test body has ended.
  auto hooked = std::make_shared<std::atomic<int>>(0);
  Player().OnFrameHook = [&release, hooked](TFFBasePlayer*, AVPicture*, int, int, int, int64_t) {
    if (hooked->fetch_add(1) != 0) return;
    for (int waited = 0; !release.load() && waited < 10000; waited += 5)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };

  ASSERT_TRUE(Player().Open(Clip(), 0, false)) << Player().LastErrorMessage();
  ASSERT_TRUE(WaitUntil([&] {
    const uintptr_t handle = Player().ScreenHandle();
    return handle && WindowInfo(handle).Viewable;
  })) << Player().LastErrorMessage();
  const uintptr_t popup = Player().ScreenHandle();
  const TShot empty = WaitForShot(popup, [](const TShot& shot) {
    const TRGB centre = shot.At(160, 90);
    return centre.R < 16 && centre.G < 16 && centre.B < 16;
  });
  EXPECT_FALSE(empty.Empty());
  EXPECT_LT(DisplayedPts(), 0) << "a picture was shown while the first one was held";

  release.store(true);
  EXPECT_GE(WaitForPictureIn(Player(), popup, TRect{0, 0, 320, 180}), 0);
  Player().OnFrameHook = nullptr;

  ExpectEveryStartStepInOrder(Player().PlaybackStats());
  const TPlaybackStatsSnapshot stats = Player().PlaybackStats();
  EXPECT_LT(stats.StartupMs[ssRendererReady], stats.StartupMs[ssFirstPictureDecoded]);
}

// An adopted window records every step of its start, the first playback
// (the renderer made while Open runs) and the next one in the same window
// (the renderer kept), the renderer ready before the first picture is
// decoded.
TEST_F(SDLWindowTest, AdoptedWindowRecordsEveryStepOfTheStart) {
  TVideoWindow window(1, 320, 180);
  for (const char* playback : {"first playback", "next playback, renderer kept"}) {
    SCOPED_TRACE(playback);
    PlayIn(window, Clip());
    ASSERT_GE(WaitForPictureIn(Player(), window.Widget().Handle(), TRect{0, 0, 320, 180}), 0);
    // The window may still show the previous playback's picture.
    ASSERT_TRUE(WaitUntil(
        [&] { return !std::isnan(Player().PlaybackStats().StartupMs[ssFirstPresent]); }));
    ExpectEveryStartStepInOrder(Player().PlaybackStats());
  }
}

// ClearOnClose: the window shows the background after the close when
// positive or negative (no open replaces the playback), the last picture
// when 0.
TEST_F(SDLWindowTest, ClearOnCloseDecidesWhatStaysInTheWindow) {
  struct TCase {
    int clear;
    bool background;
  };
  for (const TCase c : {TCase{-1, true}, TCase{0, false}, TCase{1, true}}) {
    SCOPED_TRACE("ClearOnClose " + std::to_string(c.clear));
    TVideoWindow window(1, 320, 180);
    Player().SetClearOnClose(c.clear);
    PlayIn(window, Clip(), 0, true);
    const uintptr_t handle = window.Widget().Handle();
    ASSERT_EQ(WaitForPictureIn(Player(), handle, TRect{0, 0, 320, 180}), 0);
    Player().Stop(true);
    Settle(100);
    const TShot shot = Grab(handle);
    EXPECT_EQ(ColourIndex(shot.At(160, 90)), c.background ? -1 : 0)
        << Describe(shot.At(160, 90));
  }
}

// A widget that goes away while the player draws into it stops the
// playback before its X11 window is destroyed; the player can play again.
TEST_F(SDLWindowTest, WindowGoingAwayStopsThePlayback) {
  {
    TVideoWindow window(1, 320, 180);
    PlayIn(window, Clip());
  }
  EXPECT_EQ(EngineOf(Player()).CurrentVideoState(), nullptr);
  EXPECT_EQ(Player().ScreenHandle(), 0u);

  TVideoWindow again(1, 320, 180);
  PlayIn(again, Clip());
  EXPECT_GE(WaitForPictureIn(Player(), again.Widget().Handle(), TRect{0, 0, 320, 180}), 0);
}
