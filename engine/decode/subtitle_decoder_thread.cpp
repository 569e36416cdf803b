// The subtitle decoder thread: its body is the output back end's
// DecodeSubtitles, which takes subtitles from the engine's decode step.

#include "engine/decode/subtitle_decoder_thread.h"

#include "engine/decode/decode_frame.h"
#include "engine/decode/decoder.h"
#include "engine/decode/decoder_host.h"
#include "engine/open/video_state.h"

int SubtitleThread(TDecoderHost& host, TVideoState* is) {
  host.DecodeSubtitles(is);
  return 0;
}

int DecodeSubtitle(TDecoderHost& host, TVideoState* is, AVSubtitle* subtitle) {
  return DecodeFrame(host, is, is->SubtitleDecoding.Decoder, nullptr, subtitle);
}
