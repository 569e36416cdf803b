#pragma once
// Building blocks of the engine's filter graphs: named filter instances, the
// chain of filters inserted in front of a sink, and joining a source and a
// sink through the application's filter description.
//
// Threads: whichever thread builds the graph (a decoder thread or the stream
// open); a graph is never built by two threads at once. Ownership: every
// filter context belongs to its graph and is freed with it
// (avfilter_graph_free).

#include <cstdint>
#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
}

// A new, empty graph for a stream's filters (nil when out of memory). Every
// graph, the engine's own filters (format, size and sample-rate conversion,
// rotation) and the application's `description` alike, runs in the thread
// that pushes the frames: at playback pace a pool of worker threads only
// adds wake-ups, while the decoder's frame threads keep the cores busy (a
// neutral hue filter on 1080p cost about 15% of the playback's CPU through
// the pool on 15 cores).
AVFilterGraph* AllocFilterGraph(const std::string& description);

// Every filter instance the engine creates is named this prefix followed by
// the filter's name ("roruza_buffer", "roruza_crop", ...).
inline constexpr const char* kFilterNamePrefix = "roruza_";
std::string FilterInstanceName(const std::string& filterName);

// Creates the filter `filterName` in `graph`, named FilterInstanceName, with
// `args` (nil = none). 0 or the library's negative error (AVERROR_FILTER_NOT_FOUND
// for an unknown filter); *context is set on success.
int CreateNamedFilter(AVFilterContext** context, AVFilterGraph* graph, const char* filterName,
                      const char* args);

// Sets a list option (the binary int or int64_t lists of the sinks) of a
// filter or one of its children from `values`, which end with `terminator`
// (not part of the list). 0 or the library's negative error.
int SetFilterIntList(AVFilterContext* filter, const char* name, const int* values, int terminator);
int SetFilterIntList(AVFilterContext* filter, const char* name, const int64_t* values,
                     int64_t terminator);

// Joins `source` (output pad 0) and `sink` (input pad 0): through the filters
// of `description` (nil or empty = directly), whose unlabelled input is
// "in" and output is "out". The description's filters are then moved in
// front of the filters the engine created before, so they are configured
// first; then the graph is configured. 0 or the library's negative error
// (AVERROR(ENOMEM) when a pad list cannot be allocated).
int ConfigureFilterGraph(AVFilterGraph* graph, const char* description, AVFilterContext* source,
                         AVFilterContext* sink);

// Creates the filter `filterName` (named with the prefix) with `arg` (nil =
// none) and links its output 0 to the input 0 of `lastFilter`, which then
// becomes the new filter. False on any failure; `result` (when given)
// receives 0 or the failing call's negative error.
bool InsertFilter(AVFilterGraph* graph, AVFilterContext*& lastFilter, const char* filterName,
                  const char* arg, int* result = nullptr);
