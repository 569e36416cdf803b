#pragma once
// The text line of a log entry, as the log file and OnLog handlers see it:
//
//   "hh:nn:ss.zzz " "[TTTTTTTT]* " or "[TTTTTTTT] " prefix "[Level] " message
//   " (repeated N times)"
//
// The thread id is eight upper-case hex digits; the asterisk marks the main
// thread. The level tag is present when bit 1 of the log flags is set; the
// repeat suffix when RepeatCount > 1. Line breaks inside the message (CR, LF
// or CR LF) all become CR LF, so a message of several lines continues on
// further physical lines without time or prefix. No final line break.

#include <string>
#include <string_view>

#include "logging/log_entry.h"
#include "platform/log_sink.h"

inline constexpr int kLogFlagSkipRepeated = lfSkipRepeated;
inline constexpr int kLogFlagPrintLevel = lfPrintLevel;

std::string FormatLogLine(const TLogEntry& entry, int logFlags, uint32_t mainThreadId);

// `text` with every lone CR, lone LF and CR LF pair turned into CR LF.
std::string NormalizeLineBreaks(std::string_view text);
