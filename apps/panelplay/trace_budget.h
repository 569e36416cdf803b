#pragma once
// The memory-access traces' line budget: the first 100 reads and seeks are
// traced, the 101st writes one notice instead, and later ones write nothing
// until the count is reset (an open that finds it above 100).

#include <optional>
#include <string>

inline constexpr int kTraceLines = 100;

// The line to log for the next trace (`trace`, the notice "show only 100
// event log lines...", or nothing); counts the trace in eventLogCount.
std::optional<std::string> NextTraceLine(int& eventLogCount, const std::string& trace);
