#include "engine/read/failure_report.h"

#include "platform/log_sink.h"

void ReportFailure(TFailureReport* report, const std::string& text, bool remember) {
  if (report)
    report->LogError(text, remember);
  else
    SuiteLog(nullptr, llError, text);
}
