#include "engine/open/video_state.h"

#include <SDL2/SDL.h>

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"
#include "binding/sdl2_slots.h"
#include "engine/decode/frame_queue.h"
#include "engine/sync/sync.h"

TVideoState::~TVideoState() {
  DestroyVideoStateQueues(*this);
  // The spectrum transform lives as long as the playback: an audio track
  // switch closes the audio output while the display may be drawing with it.
  if (Visualisation.RdftContext) slot::av_rdft_end(Visualisation.RdftContext);
  if (Visualisation.RdftData) slot::av_freep(&Visualisation.RdftData);
}

int CreateVideoStateQueues(TVideoState& is, TFailureReport* report) {
  int result = FrameQueueInit(is.PictureQueue, &is.VideoQueue, kVideoPictureQueueSize, report, 1);
  if (result >= 0)
    result = FrameQueueInit(is.SubtitleFrameQueue, &is.SubtitleQueue, kSubPictureQueueSize, report, 0);
  if (result >= 0)
    result = FrameQueueInit(is.SampleQueue, &is.AudioQueue, kSampleQueueSize, report, 1);
  if (result >= 0) result = PacketQueueInit(is.VideoQueue, report);
  if (result >= 0) result = PacketQueueInit(is.AudioQueue, report);
  if (result >= 0) result = PacketQueueInit(is.SubtitleQueue, report);
  return result;
}

void DestroyVideoStateQueues(TVideoState& is) {
  PacketQueueDestroy(is.VideoQueue);
  PacketQueueDestroy(is.AudioQueue);
  PacketQueueDestroy(is.SubtitleQueue);
  FrameQueueDestroy(is.PictureQueue);
  FrameQueueDestroy(is.SampleQueue);
  FrameQueueDestroy(is.SubtitleFrameQueue);
  if (is.ContinueReadCond) slot::SDL_DestroyCond(is.ContinueReadCond);
  // Cleared so that the destructor, running after an explicit call, does not destroy the signal
  // twice.
  is.ContinueReadCond = nullptr;
}

void InitVideoStateClocks(TVideoState& is, TSyncType syncType, double playbackSpeed) {
  InitClock(is.VideoClk, &is.VideoQueue.Serial);
  InitClock(is.AudioClk, &is.AudioQueue.Serial);
  InitClock(is.ExternalClk, nullptr);
  is.AudioOut.ClockSerial.store(-1, std::memory_order_relaxed);
  is.Sync.Type.store(syncType, std::memory_order_relaxed);
  DropMasterSyncCache(is);
  is.ExternalClk.Speed.store(playbackSpeed, std::memory_order_relaxed);
}

bool TextOnScreenChanged(TVideoState& is) {
  if (!is.PictureQueue.Shown.load(std::memory_order_relaxed)) return false;
  const uint64_t shown = is.TextSubtitles.ShownAt(FrameQueuePeekLast(is.PictureQueue)->Pts);
  if (shown == is.Play.TextOnScreen) return false;
  is.Play.TextOnScreen = shown;
  return true;
}
