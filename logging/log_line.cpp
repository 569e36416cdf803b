/*
 * Builds the text of one log line by appending time, thread, prefix, optional level and message in
 * that order. Only the message is normalised; the prefix goes in as it is.
 */
#include "logging/log_line.h"

#include <cstdio>
#include <cstring>

#include "logging/log_levels.h"

std::string NormalizeLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      result += "\r\n";
      // Skips the LF of a CR LF pair, which would otherwise produce a second line break.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      result += "\r\n";
    } else {
      result += c;
    }
  }
  return result;
}

std::string FormatLogLine(const TLogEntry& entry, int logFlags, uint32_t mainThreadId) {
  std::string line = FormatTimeOfDay(entry.Time);
  char thread[24];
  std::snprintf(thread, sizeof thread, entry.ThreadID == mainThreadId ? " [%08X]* " : " [%08X] ",
                entry.ThreadID);
  line += thread;
  line += entry.Prefix;
  if (logFlags & kLogFlagPrintLevel) {
    const int level = static_cast<int>(entry.Level);
    line += '[';
    // A level outside the name table must not index it; the tag is then "[] ".
    line += (level >= llQuiet && level <= llTrace) ? LogLevelNames[level] : "";
    line += "] ";
  }
  line += NormalizeLineBreaks(entry.TextView());
  if (entry.RepeatCount > 1) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, " (repeated %d times)", entry.RepeatCount);
    line += suffix;
  }
  return line;
}
