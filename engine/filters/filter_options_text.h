#pragma once
// The option texts the engine hands to its filter graphs: the scaler options
// of a video graph (scale_sws_opts) and the resampler options of an audio
// graph (aresample_swr_opts), both "key=value" pairs joined by ':' and cut to
// 511 characters. Pure functions of the dictionary; any thread (the
// dictionary must not change meanwhile).

#include <string>

extern "C" {
#include <libavutil/dict.h>
}

inline constexpr size_t kFilterOptionsTextMax = 511;

// The entries of SwsDict in order, the key "sws_flags" written as "flags"
// (the name the graph's scalers know it by). Needs av_dict_get bound.
std::string ScalerOptionsText(const AVDictionary* swsDict);
// The entries of SwrOpts in order, keys unchanged.
std::string ResamplerOptionsText(const AVDictionary* swrOpts);
