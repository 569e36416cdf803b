#include "engine/filters/filter_commands.h"

#include <mutex>

#include "binding/av_filter_slots.h"
#include "engine/open/video_state.h"
#include "engine/player/player_engine.h"
#include "engine/player/player_internals.h"
#include "ffhelpers/error_text.h"
#include "logging/logger.h"
#include "platform/locks.h"

namespace {
constexpr int kResponseSize = 4096;
}  // namespace

bool SendFilterCommand(TFFBasePlayer* player, AVFilterGraph* graph, const std::string& target,
                       const std::string& command, const std::string& arg, int flags) {
  GetLogger()->LogFmt(player, llVerbose, "Sending filter command target:%s cmd:%s arg:%s flags:%d",
                      target.c_str(), command.c_str(), arg.c_str(), flags);
  char response[kResponseSize] = {};
  const int ret = slot::avfilter_graph_send_command(graph, target.c_str(), command.c_str(),
                                                    arg.empty() ? nullptr : arg.c_str(), response,
                                                    kResponseSize, flags);
  if (ret < 0 || response[0])
    GetLogger()->LogFmt(player, llInfo, "Command reply: ret:%d response:%s", ret, response);
  if (ret < 0) {
    Internals(player).LogError(ErrorText("avfilter_graph_send_command() failed", ret), true);
    return false;
  }
  return true;
}

bool SendVideoGraphCommand(TFFBasePlayer& player, const std::string& target,
                           const std::string& command, const std::string& arg, int flags) {
  if (TVideoState* is = Internals(player).CurrentVideoState()) {
    // Logging under the lock is fine: the logger only queues the line.
    TLockGuard guard(is->VideoDecoding.GraphLock);
    if (is->VideoDecoding.Graph)
      return SendFilterCommand(&player, is->VideoDecoding.Graph, target, command, arg, flags);
  }
  Internals(player).LogError("filter is not available", true);
  return false;
}
