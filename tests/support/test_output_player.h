#pragma once
// TTestOutputPlayer: a player that is its own output, for tests that drive
// the engine with an output of their own (recording what the engine asks,
// drawing nothing). It attaches itself to its engine and gives the derived
// test player the engine's host interface (TBackEndHost) under the names a
// back end uses, so the test's output reads like a real back end.
//
// Threads: as TOutputBackEnd (engine/player/output_back_end.h) says for each
// operation; the host members are the engine's (back_end_host.h).

#include <cstdint>
#include <functional>
#include <string>

#include "engine/player/back_end_host.h"
#include "engine/player/output_back_end.h"
#include "engine/player/player_engine.h"
#include "mediasuite/player.h"

class TTestOutputPlayer : public TFFBasePlayer, public TOutputBackEnd {
 public:
  TTestOutputPlayer()
      : picture_lock_(EngineOf(*this).picture_lock_),
        displayed_picture_(EngineOf(*this).displayed_picture_) {
    EngineOf(*this).AttachOutput(this);
  }
  // The derived test player has stopped the playback; the output goes.
  ~TTestOutputPlayer() override { EngineOf(*this).AttachOutput(nullptr); }

  // Both bases name the output operations; the output's are the player's.
  void SetShowMode(TShowMode mode) { SetShowMode(static_cast<int32_t>(mode)); }
  void SetShowMode(int32_t mode) override = 0;
  TBitmap* GetCurrentFrame(int64_t& pts) override = 0;
  void SetScreenHandle(uintptr_t) override {}
  void ExpireSubtitles(TVideoState* is) override { TBackEndHost::ExpireSubtitles(is); }

  // The engine's host interface.
  TBackEndHost& Host() { return EngineOf(*this); }
  const TBackEndHost& Host() const { return EngineOf(*this); }

 protected:
  void LogError(const std::string& text, bool remember) { Host().LogError(text, remember); }
  TFFOptions& Options() { return Host().Options(); }
  TEventQueue& Commands() { return Host().Commands(); }
  TVideoState* CurrentVideoState() const { return Host().CurrentVideoState(); }
  void CloseMedia() { Host().CloseMedia(); }
  TEvent& PlayThreadDone() { return Host().PlayThreadDone(); }
  void FireFrameHook(uint8_t* const planes[3], const int lineSizes[3], AVPixelFormat pixFmt,
                     int width, int height, double pts) {
    Host().FireFrameHook(planes, lineSizes, pixFmt, width, height, pts);
  }
  void UpdatePosition() { Host().UpdatePosition(); }
  void NotePictureShown(TVideoState* is) { Host().NotePictureShown(is); }
  void NoteStartupStep(TStartupStep step) { Host().NoteStartupStep(step); }
  void StopForDestruction() { Host().StopForDestruction(); }
  int QueuePictureSteps(TVideoState* is, AVFrame* frame, double pts, double duration, int64_t pos,
                        int serial, const std::function<void(TFrameSlot& slot)>& beforeQueue) {
    return Host().QueuePictureSteps(is, frame, pts, duration, pos, serial, beforeQueue);
  }
  void DecodeSubtitleLoop(TVideoState* is, const std::function<bool(TFrameSlot& slot)>& prepare) {
    Host().DecodeSubtitleLoop(is, prepare);
  }
  TVideoState* ApplyShowMode(int32_t mode) { return Host().ApplyShowMode(mode); }
  bool AdvancePictures(TVideoState* is, double& remainingTime) {
    return Host().AdvancePictures(is, remainingTime);
  }
  int32_t DefaultWidth() const { return Host().DefaultWidth(); }
  int32_t DefaultHeight() const { return Host().DefaultHeight(); }
  void SetLastPictureSize(int32_t width, int32_t height) {
    Host().SetLastPictureSize(width, height);
  }

 public:
  void SetSDLWindowId(uint32_t id) { Host().SetSDLWindowId(id); }

 protected:
  // The engine's picture lock and the picture on screen it guards.
  TCriticalSection& picture_lock_;
  TFrameSlot*& displayed_picture_;
};
