#pragma once
// The bitmap output player, DIRUzurad: opens no window; every picture is
// handed to the application as a raw picture (OnDisplayFrame) and/or an RGB
// bitmap (OnDisplayVideo), the sound's waves or spectrogram as a bitmap of
// their own (OnDisplayAudio), on the main thread and in step with the sound.
//
// Threads: as sdl_player.h; the display events run on the main thread,
// which must run the suite's main-thread calls (platform/main_thread.h).
// They are posted there (the play thread never waits for them), so their
// handlers, like the state, position and open-failed handlers, may call
// every operation of the player and may destroy it.
//
// Seeking: as sdl_player.h (keyframe seeks, sfExact, StepToPreviousFrame).
// The picture at a time without playing: frame_grab.h.

#include "bitmapout/custom_player_x.h"
#include "engine/player/player_types.h"
#include "info/ff_decoder.h"  // MediaInfo()
#include "platform/main_thread.h"
