// CloseVideoState stops the threads of one video state and frees everything
// it owns; FreeVideoState then lets the player forget it and deletes it.

#include "engine/open/close_video_state.h"

#include <SDL2/SDL.h>

#include "binding/av_format_slots.h"
#include "binding/sdl2_slots.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/open/memory_io_context.h"
#include "engine/open/video_state.h"
#include "info/ff_decoder.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

void CloseVideoState(TFFBasePlayer& player, TVideoState* is) {
  // The abort also ends a blocking library call of the read thread (see
  // DecodeInterrupt).
  is->Control.AbortRequest.store(true, kRelaxed);
  if (is->ReadThread) {
    slot::SDL_WaitThread(is->ReadThread, nullptr);
    is->ReadThread = nullptr;
  }

  if (const int index = is->Streams.AudioStreamIndex.load(kRelaxed); index >= 0)
    CloseStreamComponent(player, is, index);
  if (const int index = is->Streams.VideoStreamIndex.load(kRelaxed); index >= 0)
    CloseStreamComponent(player, is, index);
  if (const int index = is->Streams.SubtitleStreamIndex.load(kRelaxed); index >= 0)
    CloseStreamComponent(player, is, index);

  if (AVFormatContext* ic = is->Read.FormatContext.exchange(nullptr, kRelaxed)) {
    // The media information must not outlive the input it describes.
    if (player.MediaInfo().FormatContext() == ic) player.MediaInfo().AttachFormatContext(nullptr);
    CloseFormatInput(&ic);
  }

  DestroyVideoStateQueues(*is);

  // What the back end keeps for the playback it shows goes with that
  // playback; an open that failed was never shown.
  TPlayerEngine& engine = EngineOf(player);
  if (engine.CurrentVideoState() == is) engine.Output().ReleasePlaybackOutput();
}

void FreeVideoState(TFFBasePlayer& player, TVideoState* is) {
  if (!is) return;
  CloseVideoState(player, is);
  EngineOf(player).ForgetVideoState(is);
  delete is;
}
