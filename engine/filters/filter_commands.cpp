#include "engine/filters/filter_commands.h"

#include <mutex>

#include "binding/av_filter_slots.h"
#include "engine/open/video_state.h"
#include "engine/filters/filter_host.h"
#include "ffhelpers/error_text.h"
#include "logging/logger.h"
#include "platform/locks.h"

namespace {
constexpr int kResponseSize = 4096;
}  // namespace

bool SendFilterCommand(TFilterHost& host, AVFilterGraph* graph, const std::string& target,
                       const std::string& command, const std::string& arg, int flags) {
  GetLogger()->LogFmt(host.LogSender(), llVerbose,
                      "Sending filter command target:%s cmd:%s arg:%s flags:%d", target.c_str(),
                      command.c_str(), arg.c_str(), flags);
  char response[kResponseSize] = {};
  const int ret = slot::avfilter_graph_send_command(graph, target.c_str(), command.c_str(),
                                                    arg.empty() ? nullptr : arg.c_str(), response,
                                                    kResponseSize, flags);
  if (ret < 0 || response[0])
    GetLogger()->LogFmt(host.LogSender(), llInfo, "Command reply: ret:%d response:%s", ret,
                        response);
  if (ret < 0) {
    host.LogError(ErrorText("avfilter_graph_send_command() failed", ret), true);
    return false;
  }
  return true;
}

bool SendVideoGraphCommand(TFilterHost& host, TVideoState* current, const std::string& target,
                           const std::string& command, const std::string& arg, int flags) {
  if (TVideoState* is = current) {
    // Logging under the lock is fine: the logger only queues the line.
    TLockGuard guard(is->VideoDecoding.GraphLock);
    if (is->VideoDecoding.Graph)
      return SendFilterCommand(host, is->VideoDecoding.Graph, target, command, arg, flags);
  }
  host.LogError("filter is not available", true);
  return false;
}
