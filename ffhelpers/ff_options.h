#pragma once
// The option dictionaries a player or media-information component hands to
// the media libraries.
//
// Owned by one component and used by its threads one at a time (the
// component's open and decoder set-up); no lock. The object owns its five
// dictionaries and frees them with av_dict_free on ResetOptions and destroy;
// the engine may add and remove entries in between.

#include <cstdint>

extern "C" {
#include <libavutil/dict.h>

#include "platform/export.h"
}

// The option dictionaries of a component (see the top of this file):
// entries set here reach the media libraries at the next open.
class SUITE_API TFFOptions {
 public:
  TFFOptions() = default;
  ~TFFOptions() { ResetOptions(); }
  TFFOptions(const TFFOptions&) = delete;
  TFFOptions& operator=(const TFFOptions&) = delete;

  // Frees SwrOpts, SwsDict, FormatOpts, CodecOpts and ResampleOpts, in this
  // order, when av_dict_free is bound; otherwise leaves them alone (the
  // library that owns their memory is gone).
  void ResetOptions();
  // ResetOptions, then SwsDict = {"flags": "bicubic"}. Run after each load of
  // the libraries.
  void InitOptions();
  // Evaluates SwsDict's "sws_flags" entry, when there is one, with the
  // scaler's own option table into SwsFlags. Returns 0, or the library's
  // negative error when the value cannot be evaluated (logged through
  // av_log). "+flag" and "-flag" act on the current SwsFlags.
  int EvalSwsFlags();

  int32_t SwsFlags = 4;  // SWS_BICUBIC; flags of the engine's own conversions
  AVDictionary* SwsDict = nullptr;       // scale options of video filter graphs
  AVDictionary* SwrOpts = nullptr;       // resampler options of audio filter graphs
  AVDictionary* FormatOpts = nullptr;    // options for opening an input
  AVDictionary* CodecOpts = nullptr;     // options for decoders and stream probing
  AVDictionary* ResampleOpts = nullptr;  // kept for compatibility; only ever freed
};
