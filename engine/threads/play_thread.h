#pragma once
// TPlayThread: one per playback. Runs the display refresh and serves the
// player's command queue until the media is closed.
//
// Built from the player's thread host (thread_host.h), the play lock, the
// command queue, the done signal and the loop-started flag
// (TPlaybackThreadShared); the published player gives the window size
// properties and the log lines' sender.
//
// Threads: created and started by the start step (StartPlayback) through
// TWorkerThreads::StartPlayThread; Execute runs on the play thread. While it
// runs, the play thread takes the play lock around every refresh and every
// command, and calls RefreshVideo/AllocatePicture/CloseMedia with it held.
// The player keeps the object and joins it after it has finished.
//
// Execute: reset the play-thread-done signal (done before Start, so a stop
// that follows the start step always waits), post psPlay, run the event
// loop, post psStop, set the done signal. An exception escaping the loop is
// logged ("PlayThread Exception: ", llFatal) and closes the media; psStop
// and the done signal still follow.

#include <SDL2/SDL_events.h>

#include "engine/threads/thread_host.h"
#include "platform/thread.h"

class TFFBasePlayer;

class TPlayThread : public TThread {
 public:
  // Resets the play-thread-done signal and starts the thread.
  TPlayThread(TFFBasePlayer& player, TPlaybackThreadHost& host,
              const TPlaybackThreadShared& shared);
  ~TPlayThread() override;

 protected:
  void Execute() override;

 private:
  // After this thread's own psPlay: a paused open whose first picture was
  // decoded before this thread started has had its psPause posted already,
  // and the psPlay just posted replaced it; post psPause again.
  void RepeatPauseOfAnEarlyFirstPicture();
  // Sets the loop-started flag, then serves commands until a close request,
  // SDL_QUIT or the loss of the video state.
  void RunEventLoop();
  // Pops the next command; while there is none, sleeps the remaining time,
  // and refreshes the display under the play lock when the video state is
  // playing, a refresh is forced, or an open-paused or paused-seek picture
  // is pending. False (no command) once the player has no video state.
  bool WaitForCommand(SDL_Event& event);
  // Handles one command with the play lock held; false to leave the loop.
  bool HandleCommand_Locked(const SDL_Event& event);

  TFFBasePlayer& player_;
  TPlaybackThreadHost& host_;
  const TPlaybackThreadShared shared_;
};
