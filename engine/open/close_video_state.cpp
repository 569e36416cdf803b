// CloseVideoState stops the threads of one video state and frees everything
// it owns; FreeVideoState then lets the player forget it and deletes it.

#include "engine/open/close_video_state.h"

#include <SDL2/SDL.h>

#include "binding/av_format_slots.h"
#include "binding/sdl2_slots.h"
#include "engine/open/stream_component.h"
#include "engine/open/memory_io_context.h"
#include "engine/open/open_host.h"
#include "engine/open/video_state.h"
#include "info/ff_decoder.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

void CloseVideoState(TOpenHost& host, TVideoState* is) {
  // The abort also ends a blocking library call of the read thread (see
  // DecodeInterrupt).
  is->Control.AbortRequest.store(true, kRelaxed);
  if (is->ReadThread) {
    slot::SDL_WaitThread(is->ReadThread, nullptr);
    is->ReadThread = nullptr;
  }

  if (const int index = is->Streams.AudioStreamIndex.load(kRelaxed); index >= 0)
    CloseStreamComponent(host, is, index);
  if (const int index = is->Streams.VideoStreamIndex.load(kRelaxed); index >= 0)
    CloseStreamComponent(host, is, index);
  if (const int index = is->Streams.SubtitleStreamIndex.load(kRelaxed); index >= 0)
    CloseStreamComponent(host, is, index);

  if (AVFormatContext* ic = is->Read.FormatContext.exchange(nullptr, kRelaxed)) {
    // The media information must not outlive the input it describes.
    TFFBasePlayer& player = host.Player();
    if (player.MediaInfo().FormatContext() == ic) player.MediaInfo().AttachFormatContext(nullptr);
    CloseFormatInput(&ic);
  }

  DestroyVideoStateQueues(*is);

  // What the back end keeps for the playback it shows goes with that
  // playback; an open that failed was never shown.
  if (host.CurrentVideoState() == is) host.ReleasePlaybackOutput();
}

void FreeVideoState(TOpenHost& host, TVideoState* is) {
  if (!is) return;
  CloseVideoState(host, is);
  host.ForgetVideoState(is);
  delete is;
}
