#include "apps/panelplay/trace_budget.h"

std::optional<std::string> NextTraceLine(int& eventLogCount, const std::string& trace) {
  std::optional<std::string> line;
  if (eventLogCount < kTraceLines)
    line = trace;
  else if (eventLogCount == kTraceLines)
    line = "show only " + std::to_string(kTraceLines) + " event log lines...";
  // Saturates: the count only has to tell "above the budget".
  if (eventLogCount <= kTraceLines) ++eventLogCount;
  return line;
}
