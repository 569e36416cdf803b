#pragma once
// The audio output, gathered for the code that opens and closes the audio
// stream component: opening the SDL audio device (audio_open.h), the device
// callback (audio_callback.h), the conversion to the device format
// (audio_decode_frame.h) and the SoundTouch stage (sound_touch_stage.h). Each
// header gives its threads and locks.

#include "engine/audio/audio_callback.h"
#include "engine/audio/audio_decode_frame.h"
#include "engine/audio/audio_open.h"
#include "engine/audio/sound_touch_stage.h"
