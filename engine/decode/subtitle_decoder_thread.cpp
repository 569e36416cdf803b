// The subtitle decoder thread: its body is the output back end's
// DecodeSubtitles, which takes subtitles from the engine's decode step.

#include "engine/decode/subtitle_decoder_thread.h"

#include "engine/decode/decode_frame.h"
#include "engine/decode/decoder.h"
#include "engine/player/player_engine.h"
#include "engine/player/player_internals.h"
#include "engine/open/video_state.h"

int SubtitleThread(void* videoState) {
  auto* is = static_cast<TVideoState*>(videoState);
  Internals(is->Owner).DecodeSubtitles(is);
  return 0;
}

int DecodeSubtitleStep(TVideoState* is, AVSubtitle* subtitle) {
  return DecodeFrame(is->Owner, is, is->SubtitleDecoding.Decoder, nullptr, subtitle);
}
