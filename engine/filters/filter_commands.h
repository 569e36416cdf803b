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
class TFilterHost;
struct TVideoState;

// Sends `command` with `arg` (empty = none) to the filters of `graph` that
// `target` names (an instance name, a filter name, or "all"), logging it at
// llVerbose and the reply at llInfo when the result is negative or the
// filter answered something. A negative result is logged through the
// host's LogError (remembered): "avfilter_graph_send_command() failed: ..."
// and gives False.
bool SendFilterCommand(TFilterHost& host, AVFilterGraph* graph, const std::string& target,
                       const std::string& command, const std::string& arg, int flags);

// SendFilterCommand to the video graph of `current` (the current video
// state, nil when nothing is open) under its VideoGraphLock (the video
// decoder thread waits meanwhile). Without a video graph: LogError
// (remembered) "filter is not available" and False. Application's thread.
bool SendVideoGraphCommand(TFilterHost& host, TVideoState* current, const std::string& target,
                           const std::string& command, const std::string& arg, int flags);
// The player's SendVideoFilterCommand: SendVideoGraphCommand with the
// player's hosts and current video state (defined with the player's stage
// hosts, engine/player/stage_hosts.cpp).
bool SendVideoGraphCommand(TFFBasePlayer& player, const std::string& target,
                           const std::string& command, const std::string& arg, int flags);
