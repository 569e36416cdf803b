/*
 * Rethrows the exception being handled to read its message by type, then logs it.
 */
#include "engine/player/handler_error.h"

#include <exception>

#include "logging/logger.h"

std::string CurrentExceptionMessage() {
  try {
    // With no exception being handled, this calls std::terminate, past both catches.
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}

void LogCurrentException(const TFFBaseComponent* sender, TLogLevel level, const std::string& prefix) {
  GetLogger()->Log(sender, level, prefix + CurrentExceptionMessage());
}
