/*
 * Logs an error through the player, or to the suite-wide log when player is null, where remember
 * has no effect.
 */
#include "engine/engine_error.h"

#include "engine/ff_base_player.h"
#include "engine/player_internals.h"
#include "util/log_sink.h"

void ReportEngineError(TFFBasePlayer* player, const std::string& text, bool remember) {
  if (player)
    Internals(player).LogError(text, remember);
  else
    SuiteLog(nullptr, llError, text);
}
