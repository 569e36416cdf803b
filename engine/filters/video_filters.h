#pragma once
// The video filter graph: decoded pictures enter at "roruza_buffer" and leave
// "roruza_buffersink" in one of the output pixel formats, turned upright by
// the stream's display rotation, optionally flipped, cropped for SDL's
// software renderer, and run through the application's description
// (VideoFilters) first.
//
// Threads: the video decoder thread builds the graph while it holds the
// video state's VideoDecoding.GraphLock (the graph it builds may already be stored
// there; the source and sink pointers are written here). Ownership: the
// caller owns the graph; the filters belong to it.

#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
}

#include "engine/open/video_state.h"
#include "platform/thread_annotations.h"

class TFilterHost;
struct TVideoState;

// The arguments of the graph's source for `frame` (size, pixel format),
// `stream` (time base, sample aspect ratio of its codec parameters, guessed
// frame rate when known), at most 255 characters:
// "video_size=WxH:pix_fmt=F:time_base=N/D:pixel_aspect=N/D[:frame_rate=N/D]".
std::string VideoSourceArguments(const AVFrame* frame, const AVStream* stream);

// Builds the chain source -> description -> [vflip] -> [crop] -> [rotation]
// -> sink in `graph` (a fresh graph from avfilter_graph_alloc) for pictures
// like `frame` of the video state's video stream, and configures it. The
// host gives the graph's scaler options, AutoRotate, VerticalFlip and
// OutputPixelFormats. On success the source and the sink are stored in the
// video state. >= 0, or the negative error of the failing
// library call (also AVERROR(EINVAL) when the video state has no video
// stream); on failure the caller frees the graph. The caller holds
// is->VideoGraphLock (the video decoder thread while it rebuilds the graph).
int ConfigureVideoFilters(TFilterHost& host, AVFilterGraph* graph, TVideoState* is,
                          const AVFrame* frame, const std::string& description)
    SUITE_REQUIRES(is->VideoDecoding.GraphLock);
