#pragma once
// TPictureTimingHost: what the picture timing of a display refresh
// (TPictureTiming, picture_timing.h) asks of the player whose pictures it
// times. The engine (engine/player/player_engine.h) implements it; the
// picture timing sees only this interface, the video state and the picture
// lock it is given.
//
// Threads: every operation is called on the play thread with the play lock
// held (the refresh's locks), never with the picture lock held.

#include <cstdint>

struct TPauseLink;
struct TVideoState;

class TPictureTimingHost {
 public:
  // The FrameDrop property as it is now (relaxed atomic).
  virtual int32_t FrameDrop() const = 0;
  // The output back end's ExpireSubtitles for `is` (a back end that drew a
  // subtitle clears it, then the engine's part drops the expired ones).
  virtual void ExpireOutputSubtitles(TVideoState* is) = 0;
  // What ToggleStreamPause needs from the player (engine/sync/sync.h), for
  // the pause at the end of a frame step.
  virtual TPauseLink MakePauseLink() = 0;

 protected:
  ~TPictureTimingHost() = default;
};
