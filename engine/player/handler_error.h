#pragma once
// Logging of exceptions that escape application handlers (or the play loop),
// so that they never end a worker thread.

#include <string>

#include "platform/log_sink.h"

class TFFBaseComponent;

// The message of the exception being handled: what() of a std::exception,
// "Unknown exception" otherwise. Call only inside a catch block.
std::string CurrentExceptionMessage();

// Inside a catch block: logs prefix + the exception's message at `level`
// with `sender`.
void LogCurrentException(const TFFBaseComponent* sender, TLogLevel level, const std::string& prefix);
