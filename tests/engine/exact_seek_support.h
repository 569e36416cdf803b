#pragma once
// What the exact-seek tests of the headless back end share (the engine's
// and the memory path's): the picture a seek made while paused shows.
//
// Threads: the test's main thread; WaitUntil serves main-thread calls.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/open/video_state.h"
#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "tests/engine/playback_fixture.h"

// Waits until the picture of the last seek (or step) is shown: no seek is
// pending or waits for its picture, and the last picture shown is of the
// video queue's serial. Its pts (µs from the media start), -1 when none
// came.
inline int64_t SeekPicture(THeadlessPlayer& player) {
  int64_t pts = -1;
  const bool shown = WaitUntil([&] {
    TVideoState* is = EngineOf(player).CurrentVideoState();
    if (!is || is->Seek.Request.load() || is->Seek.WhilePaused.load() != TPausedSeek::kNone)
      return false;
    const auto pictures = player.ShownPictures();
    if (pictures.empty() || pictures.back().Serial != is->VideoQueue.Serial.load()) return false;
    pts = pictures.back().Pts;
    return true;
  });
  EXPECT_TRUE(shown) << "no picture after the seek";
  return pts;
}

// Opens `url` paused in `player` (waiting for the open) and waits for the
// first picture; its pts, -1 when none came.
inline int64_t OpenPausedForSeeks(THeadlessPlayer& player, const std::string& url) {
  EXPECT_FALSE(url.empty()) << "the clip could not be made";
  EXPECT_TRUE(player.OpenMedia(url, 0, true, true)) << player.LastErrorMessage();
  EXPECT_TRUE(WaitUntil([&] { return !player.ShownPictures().empty(); }));
  const auto shown = player.ShownPictures();
  return shown.empty() ? -1 : shown.front().Pts;
}
