/*
 * Sends log text to a replaceable process-wide sink, or to stderr when none is set and the level
 * allows it.
 */
#include "platform/log_sink.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
std::atomic<LogSink> g_sink{nullptr};
}

void SetLogSink(LogSink sink) { g_sink.store(sink); }
LogSink CurrentLogSink() { return g_sink.load(); }

void SuiteLog(const TFFBaseComponent* sender, TLogLevel level, const std::string& text) {
  // A single load serves both the test and the call, so a concurrent SetLogSink(nullptr) cannot
  // slip in between.
  if (LogSink sink = g_sink.load()) {
    sink(sender, level, text);
  } else if (level != llQuiet && level <= llError) {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

void SuiteLogFmt(const TFFBaseComponent* sender, TLogLevel level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // Formatting consumes an argument list, so the measuring pass gets a copy and the original is
  // left for the second pass.
  va_copy(copy, args);
  int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (size > 0) {
    std::vector<char> buffer(static_cast<size_t>(size) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    text.assign(buffer.data(), static_cast<size_t>(size));
  }
  va_end(args);
  SuiteLog(sender, level, text);
}
