#pragma once
// Commands to the filters of a running graph (for example brightness,
// saturation or hue of a "hue" filter). The filter acts on the command at
// once; the pictures it processes afterwards show the change. A rebuilt
// graph starts again from the description, so command effects do not
// survive a rebuild.
//
// Threads: the caller's thread. The caller keeps every other thread out of
// the graph meanwhile (SendVideoGraphCommand holds the video state's
// VideoDecoding.GraphLock).

#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
}

class TFFBasePlayer;

// Sends `command` with `arg` (empty = none) to the filters of `graph` that
// `target` names (an instance name, a filter name, or "all"), logging it at
// llVerbose and the reply at llInfo when the result is negative or the
// filter answered something. A negative result is logged through the
// player's LogError (remembered): "avfilter_graph_send_command() failed: ..."
// and gives False.
bool SendFilterCommand(TFFBasePlayer* player, AVFilterGraph* graph, const std::string& target,
                       const std::string& command, const std::string& arg, int flags);

// The player's SendVideoFilterCommand: SendFilterCommand to the current video
// state's video graph under its VideoDecoding.GraphLock (the video decoder thread
// waits meanwhile). Without a video graph: LogError (remembered) "filter is
// not available" and False. Application's thread.
bool SendVideoGraphCommand(TFFBasePlayer& player, const std::string& target,
                           const std::string& command, const std::string& arg, int flags);
