#include "engine/player/engine_error.h"

#include "engine/player/player_engine.h"
#include "engine/player/player_internals.h"
#include "platform/log_sink.h"

void ReportEngineError(TFFBasePlayer* player, const std::string& text, bool remember) {
  if (player)
    Internals(player).LogError(text, remember);
  else
    SuiteLog(nullptr, llError, text);
}
