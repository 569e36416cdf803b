#pragma once
// TFFLogger: the component through which the application receives log
// output — the media library's own messages and the messages the suite's
// components write with Log.
//
// One logger is registered per process. GetLogger returns it, creating an
// internal, muted logger when there is none; a logger the application creates
// replaces the internal one. Every entry goes through the output queue to the
// output thread, which formats it into a line, appends the line to the log
// file and raises OnLog.
//
// Threads: Log, LogFmt and GetLogger may be called on any thread. The
// property setters are meant for the application's thread. PropertiesLock (a
// process-wide recursive mutex) serialises the setters, Log, the registration
// and the reading of OnLog by the output side; the output queue's lock is
// taken inside it, never the other way round. Muted, Active, LogLevel,
// TriggerEventInMainThread and Flags are atomics, so Log rejects a message
// without taking a lock.
//
// Ownership: the application owns the loggers it creates. The internal logger
// belongs to the subsystem; once replaced it is muted and kept until process
// exit, so a pointer that GetLogger returned earlier never dangles.

#include <atomic>
#include <functional>
#include <string>

#include "mediasuite/base.h"

struct TLogEntry;  // one queued log entry (the suite's own)

/// OnLog handler: the sending component (the registered logger itself for
/// library output), the kernel id of the thread that produced the entry, the
/// entry's level and the formatted line (without a final line break).
using TLogEventSignature = void(const TFFBaseComponent* sender, int threadId, TLogLevel level,
                                const std::string& message);
/// A handler that can be assigned to OnLog.
using TLogEvent = std::function<TLogEventSignature>;

class TFFLogger;

/// The slot of TFFLogger::OnLog: an assignable event like the players'
/// (`logger.OnLog = handler;`, `logger.OnLog = nullptr;`,
/// `logger.OnLog.Assigned()`), which also has its logger recompute Muted
/// after each assignment. Assign it on the application's thread.
class SUITE_API TLogEventHandler : public TEventHandler<TLogEventSignature> {
 public:
  /// The slot of `owner`'s OnLog.
  explicit TLogEventHandler(TFFLogger& owner) : owner_(owner) {}
  /// Sets the handler (a callable, or nullptr to clear it) and has the
  /// logger recompute Muted.
  template <typename F>
  TLogEventHandler& operator=(F&& handler);

 private:
  TFFLogger& owner_;
};

class SUITE_API TFFLogger : public TFFBaseComponent {
 public:
  // Registers the new logger. Replaces the internal logger when that is the
  // registered one; throws std::logic_error("Allow creating only one instance
  // of TFFLogger.") when another logger is registered.
  TFFLogger();
  // Clears OnLog, unregisters and closes the log file. The library callback
  // stays installed; the next message finds no logger and creates an
  // internal, muted one.
  ~TFFLogger() override;

  std::string ClassName() const override { return "TFFLogger"; }

  // True at creation. Setting it (even to the same value) recomputes Muted.
  bool Active() const { return active_.load(); }
  void SetActive(bool value);

  // Messages of a greater level are dropped. Starts from the library level
  // threshold (llInfo). When changed and the library is bound, the library's
  // level follows.
  TLogLevel LogLevel() const { return log_level_.load(); }
  void SetLogLevel(TLogLevel value);

  // Process-wide log file name and switch (empty and false at start). When
  // changed: the open file is closed and Muted recomputed. A failed write
  // turns LogToFile off; setting it again retries.
  std::string LogFile() const;
  void SetLogFile(const std::string& value);
  // @copydoc LogFile()
  bool LogToFile() const;
  void SetLogToFile(bool value);

  // True at creation: OnLog runs on the main thread (CallInMainThread) while
  // the output thread waits; false: on the output thread.
  bool TriggerEventInMainThread() const { return trigger_in_main_.load(); }
  void SetTriggerEventInMainThread(bool value) { trigger_in_main_.store(value); }

  /// Each log line: runs on the main thread or the output thread (see
  /// TriggerEventInMainThread), one line at a time in arrival order. It may
  /// call Log (the line is queued) and may touch user-interface controls
  /// when it runs on the main thread. An exception it throws is shown with
  /// ShowInformation and delivery goes on. Assigning it recomputes Muted.
  TLogEventHandler OnLog{*this};

  // Library log flags (a set of TLogFlag: lfSkipRepeated, lfPrintLevel),
  // copied from the process's flags at creation (both). Setting them
  // applies them.
  TLogFlags Flags() const { return flags_.load(); }
  void SetFlags(TLogFlags value);

  // not (Active and (OnLog assigned or (LogToFile and LogFile not empty))),
  // recomputed by the setters only: a logger nobody configured stays muted.
  bool Muted() const { return muted_.load(); }
  // This is the internal logger made by GetLogger.
  bool AutoCreated() const { return auto_created_; }

  // Queues one message. Dropped when the logger is muted or the level is
  // greater than LogLevel. `sender` (may be null) gives the line's prefix
  // "[ClassName.Name] " and is OnLog's sender. Never waits for the disk or
  // the main thread (except in synchronous mode, see SetSyncLogOutput).
  void Log(const TFFBaseComponent* sender, TLogLevel level, const std::string& message);
  // Log with a printf-style format.
  void LogFmt(const TFFBaseComponent* sender, TLogLevel level, const char* format, ...)
      __attribute__((format(printf, 4, 5)));

  // Installs the library log callback and applies Flags and LogLevel to the
  // library. Throws std::logic_error when av_log_set_callback or
  // av_log_set_level is not bound. The loader calls it on GetLogger each time
  // it has bound avutil.
  void InstallLibraryLog();

 private:
  explicit TFFLogger(bool autoCreated);
  friend TFFLogger* GetLogger();
  friend void FireOnLog(const TLogEntry& entry, const std::string& line);
  friend class TLogEventHandler;

  // OnLog was assigned: recomputes Muted.
  void OnLogAssigned();
  void UpdateMuted_Locked();
  void ApplyLogFlags_Locked();
  void ApplyLogLevel_Locked();

  const bool auto_created_;
  std::atomic<bool> active_{true};
  std::atomic<bool> muted_{true};
  std::atomic<bool> trigger_in_main_{true};
  std::atomic<TLogLevel> log_level_{llInfo};
  std::atomic<int> flags_{3};
};

template <typename F>
TLogEventHandler& TLogEventHandler::operator=(F&& handler) {
  TEventHandler<TLogEventSignature>::operator=(std::forward<F>(handler));
  owner_.OnLogAssigned();
  return *this;
}

// The registered logger; creates the internal, muted one when there is none.
SUITE_API TFFLogger* GetLogger();

// Connects the subsystem: the loader's library-log hook (each avutil bind
// calls GetLogger()->InstallLibraryLog()) and the suite's log sink (SuiteLog
// lines go to GetLogger()->Log). Runs at start-up of the subsystem and again
// whenever a logger is created; programs call it once at start to be sure.
SUITE_API void InitLogging();
