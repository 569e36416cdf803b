/*
 * Holds the one registered logger and connects it to the output side. Log filters a message,
 * builds an entry and hands it to PushOutput; once the entry is formatted, FireOnLog looks the
 * logger up again and calls its handler outside the lock. Registration, setters and lookups share
 * a process-wide lock that has to be recursive, because these functions call one another while
 * holding it. Setters store their value first, then recompute muted_ or pass the value on to the
 * library.
 */
#include "logging/logger.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "binding/av_util_slots.h"
#include "binding/library_loader.h"
#include "logging/library_log.h"
#include "logging/log_file.h"
#include "logging/log_levels.h"
#include "logging/log_output.h"
#include "platform/locks.h"
#include "platform/main_thread.h"

namespace {

// Never destroyed: other threads may log while the process exits.
TCriticalSection& PropertiesLock() {
  static auto* lock = new TCriticalSection;
  return *lock;
}

TFFLogger* g_registered = nullptr;  // guarded by PropertiesLock()

// Internal loggers replaced by an application's logger; kept (muted) until
// process exit. Guarded by PropertiesLock.
std::vector<TFFLogger*>& RetiredLoggers() {
  static auto* retired = new std::vector<TFFLogger*>;
  return *retired;
}

void LoggerSink(const TFFBaseComponent* sender, TLogLevel level, const std::string& text) {
  TDeliveryScope delivery;  // before the lock: see TDeliveryScope
  // Held across both calls, so the logger cannot be unregistered between the lookup and Log.
  TLockGuard lock(PropertiesLock());
  GetLogger()->Log(sender, level, text);
}

void InstallRegisteredLoggerLibraryLog() {
  TLockGuard lock(PropertiesLock());
  GetLogger()->InstallLibraryLog();
}

void InstallLoggingHooks() {
  SetLibraryLogInstaller(&InstallRegisteredLoggerLibraryLog);
  SetLogSink(&LoggerSink);
}

// Both hooks are plain pointers with constant initialisation, so installing
// them during static initialisation is safe.
const bool g_hooksInstalled = (InstallLoggingHooks(), true);

}  // namespace

void InitLogging() { InstallLoggingHooks(); }

TFFLogger::TFFLogger() : TFFLogger(false) {}

TFFLogger::TFFLogger(bool autoCreated) : auto_created_(autoCreated) {
  InstallLoggingHooks();
  TLockGuard lock(PropertiesLock());
  // Order matters here: clearing OnLog recomputes muted_ and could unmute a logger that writes to
  // a file, so muted_ is forced to true afterwards.
  if (g_registered && g_registered->auto_created_) {
    TFFLogger* internal = g_registered;
    internal->OnLog = nullptr;
    internal->active_.store(false);
    internal->muted_.store(true);
    RetiredLoggers().push_back(internal);
    g_registered = nullptr;
  }
  // Thrown before this object registers. Its destructor does not run then, so the existing logger
  // keeps its registration and the log file stays open.
  if (g_registered) throw std::logic_error("Allow creating only one instance of TFFLogger.");
  flags_.store(LogFlags.load());
  log_level_.store(LibLevelToLogLevel(LibLogLevel.load()));
  g_registered = this;
}

TFFLogger::~TFFLogger() {
  TLockGuard lock(PropertiesLock());
  OnLog = nullptr;
  if (g_registered == this) g_registered = nullptr;
  ProcessLogFile().Close();
}

void TFFLogger::SetActive(bool value) {
  TLockGuard lock(PropertiesLock());
  active_.store(value);
  UpdateMuted_Locked();
}

void TFFLogger::SetLogLevel(TLogLevel value) {
  TLockGuard lock(PropertiesLock());
  if (log_level_.load() == value) return;
  log_level_.store(value);
  ApplyLogLevel_Locked();
}

std::string TFFLogger::LogFile() const { return ProcessLogFile().Path(); }

void TFFLogger::SetLogFile(const std::string& value) {
  TLockGuard lock(PropertiesLock());
  TLogFile& file = ProcessLogFile();
  if (file.Path() == value) return;
  // The name is set before the close. The other way round, a line written in between would reopen
  // the old file, and the new name would not take effect.
  file.SetPath(value);
  file.Close();
  UpdateMuted_Locked();
}

bool TFFLogger::LogToFile() const { return ProcessLogFile().Enabled(); }

void TFFLogger::SetLogToFile(bool value) {
  TLockGuard lock(PropertiesLock());
  TLogFile& file = ProcessLogFile();
  // A failed write has already cleared the switch, so setting true again gets past this test, and
  // the close below makes the next line open the file afresh.
  if (file.Enabled() == value) return;
  file.SetEnabled(value);
  file.Close();
  UpdateMuted_Locked();
}

void TFFLogger::OnLogAssigned() {
  TLockGuard lock(PropertiesLock());
  UpdateMuted_Locked();
}

void TFFLogger::SetFlags(int value) {
  TLockGuard lock(PropertiesLock());
  flags_.store(value);
  ApplyLogFlags_Locked();
}

void TFFLogger::UpdateMuted_Locked() {
  const TLogFile& file = ProcessLogFile();
  const bool toFile = file.Enabled() && !file.Path().empty();
  muted_.store(!(active_.load() && (OnLog.Assigned() || toFile)));
}

void TFFLogger::ApplyLogFlags_Locked() {
  // Stored even when the library is not bound, since line formatting reads LogFlags too.
  LogFlags.store(flags_.load());
  if (slot::av_log_set_flags) slot::av_log_set_flags(LogFlags.load());
}

void TFFLogger::ApplyLogLevel_Locked() {
  // Until the library is bound the level lives only in log_level_; InstallLibraryLog calls this
  // again later. With llWarning, (4 - 1) * 8 = 24 is then stored and passed on.
  if (!slot::av_log_set_level) return;
  LibLogLevel.store(LogLevelToLibLevel(log_level_.load()));
  slot::av_log_set_level(LibLogLevel.load());
}

void TFFLogger::Log(const TFFBaseComponent* sender, TLogLevel level, const std::string& message) {
  // Reads only atomics, so a rejected message costs no lock. A higher ordinal means more detail:
  // at llInfo (5), a llVerbose (6) message is dropped.
  if (muted_.load() || level > log_level_.load()) return;
  TDeliveryScope delivery;  // before the lock: see TDeliveryScope
  TLockGuard lock(PropertiesLock());
  TLogEntry entry;
  InitLogEntry(entry, true, sender, level);
  const size_t length = message.size();
  if (length < kLogTextSize) {
    std::memcpy(entry.Text, message.data(), length);
    entry.Text[length] = '\0';
  } else {
    // The next multiple of 16 strictly above length + 1.
    const size_t size = length + 17 - ((length + 1) % 16);
    // The block is zero-filled, which supplies the terminator that the memcpy below does not
    // write. A length of 5000 in this branch gives 5017 - 9 = 5008 bytes.
    entry.LongText.reset(new char[size]());
    entry.LongTextSize = static_cast<int32_t>(size);
    std::memcpy(entry.LongText.get(), message.data(), length);
  }
  PushOutput(std::move(entry));
}

void TFFLogger::LogFmt(const TFFBaseComponent* sender, TLogLevel level, const char* format, ...) {
  if (muted_.load() || level > log_level_.load()) return;
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  // Measuring consumes its argument list, hence the copy; args stays fresh for the real
  // formatting. The result excludes the terminator, so the buffer gets one extra byte that is cut
  // off afterwards. A failed or empty format logs an empty message.
  const int size = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text;
  if (size > 0) {
    text.resize(static_cast<size_t>(size) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(size));
  }
  va_end(args);
  Log(sender, level, text);
}

void TFFLogger::InstallLibraryLog() {
  if (!slot::av_log_set_callback || !slot::av_log_set_level)
    throw std::logic_error("Assertion failed: the library log entry points are not bound.");
  TLockGuard lock(PropertiesLock());
  slot::av_log_set_callback(&LibraryLogCallback);
  ApplyLogFlags_Locked();
  ApplyLogLevel_Locked();
}

TFFLogger* GetLogger() {
  TLockGuard lock(PropertiesLock());
  // The constructor takes the same lock again and sets g_registered. Holding the lock from the
  // test onwards keeps two threads from each creating a logger.
  if (!g_registered) new TFFLogger(true);  // registers itself; owned by the registry
  return g_registered;
}

bool RegisteredLoggerMuted() {
  TLockGuard lock(PropertiesLock());
  return GetLogger()->Muted();
}

void FireOnLog(const TLogEntry& entry, const std::string& line) {
  TLogEvent handler;
  const TFFBaseComponent* sender = nullptr;
  bool inMainThread = true;
  {
    TLockGuard lock(PropertiesLock());
    TFFLogger* logger = g_registered;
    if (!logger) return;
    // The handler is taken into a local under the lock and called after its release, so waiting
    // for the main thread does not block setters or Log.
    handler = logger->OnLog.Get();
    if (!handler) return;
    inMainThread = logger->TriggerEventInMainThread();
    sender = entry.FromComponent ? static_cast<const TFFBaseComponent*>(entry.Context) : logger;
  }
  const int threadId = static_cast<int>(entry.ThreadID);
  const TLogLevel level = entry.Level;
  auto fire = [&] {
    // Checked when the handler is about to run, as process exit may begin while the call waits for
    // the main thread. The lambda refers to locals of this function, so it must not run after
    // FireOnLog returns.
    if (!LogOutputFinalizing()) handler(sender, threadId, level, line);
  };
  if (inMainThread)
    CallInMainThread(fire);
  else
    fire();
}
