#pragma once
// Failure reports of the engine's building blocks.

#include <string>

class TFFBasePlayer;

// The player's LogError(text, remember); with a nil player (queues used on
// their own) the text is logged at llError without a sender.
void ReportEngineError(TFFBasePlayer* player, const std::string& text, bool remember);
