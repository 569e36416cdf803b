#pragma once
// The audio filter graph: samples in the format of the video state's filter
// source (AudioDecoding.FilterSrc) enter at "roruza_abuffer", run through the
// application's description (AudioFilters) and leave "roruza_abuffersink" as
// packed 16-bit samples; when the output format is forced, also in the
// device's layout, channel count and rate (AudioOut.Tgt).
//
// Threads: the stream open (unforced, to learn the sink's format for the
// device), then the audio decoder thread (forced, on a format change); never
// two at once. Ownership: the video state owns the audio graph
// (AudioDecoding.Graph); the filters belong to it.

#include <string>

#include "engine/audio/audio_params.h"

class TFilterHost;
struct TVideoState;

// The arguments of the graph's source for `params`, at most 255 characters:
// "sample_rate=R:sample_fmt=NAME:channels=C:time_base=1/R", followed by
// ":channel_layout=0x<hex mask>" only when the layout is not 0.
std::string AudioSourceArguments(const TAudioParams& params);

// Replaces the video state's audio graph with a new one built from its
// AudioFilterSrc, the host's resampler options and `description`,
// and configures it. On success the source and the sink are stored in the
// video state; on failure the graph is freed (AudioGraph, AudioInFilter and
// AudioOutFilter nil). >= 0, or the negative error of the failing library
// call (AVERROR(ENOMEM) when no graph can be allocated).
int ConfigureAudioFilters(TFilterHost& host, TVideoState* is, const std::string& description,
                          bool forceOutputFormat);
