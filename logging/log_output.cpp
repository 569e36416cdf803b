#include "logging/log_output.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "logging/library_log.h"
#include "logging/log_file.h"
#include "logging/log_line.h"
#include "logging/logger.h"
#include "logging/show_information.h"
#include "platform/lock.h"
#include "platform/main_thread.h"
#include "platform/thread.h"
#include "platform/thread_id.h"

namespace {

std::atomic<bool> g_sync{false};
std::atomic<bool> g_finalizing{false};

void ShowDeliveryError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    ShowInformation(e.what());
  } catch (...) {
    ShowInformation("Unknown error while delivering a log line.");
  }
}

// The output queue and its consumer thread.
//
// Threads: any thread pushes; the output thread runs Run and alone touches
// working_ and line_. thread_lock_ guards thread_ (creation on first push,
// removal at exit).
class TLogOutput {
 public:
  void Push(TLogEntry&& entry) {
    EnsureThread();
    queue_.Push(std::move(entry));
  }

  TLogQueue& Queue() { return queue_; }

  // Process exit: stops the thread; waiting entries are discarded.
  void Shutdown() {
    std::unique_ptr<TThread> thread;
    {
      TLockGuard lock(thread_lock_);
      thread = std::move(thread_);
    }
    if (thread && thread->ThreadId() == CurrentThreadId()) {
      // exit() called by an OnLog handler on the output thread: the loop
      // ends when the handler returns, which it never will.
      thread->Terminate();
      thread.release();
    } else if (thread) {
      thread->Terminate();
      // A hand-off to the main thread still waiting is taken back by the
      // output thread, which then skips the handler (g_finalizing).
      TMainThreadCallsOff callsOff;
      while (!thread->Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      thread->WaitFor();
    }
    queue_.Clear();
  }

 private:
  void EnsureThread() {
    TLockGuard lock(thread_lock_);
    if (thread_ || g_finalizing.load()) return;
    thread_ = std::make_unique<TThread>([this](TThread& self) { Run(self); });
    thread_->Start();
  }

  void Run(TThread& self) {
    while (!self.Terminated()) {
      try {
        ProcessNext();
      } catch (...) {
        ShowDeliveryError(std::current_exception());
      }
      while (!self.Terminated() && queue_.Ready().WaitFor(10) == TWaitResult::wrTimeout) {
      }
    }
  }

  void ProcessNext() {
    if (queue_.Pop(working_)) FormatAndDeliver(working_, line_);
  }

  TLogQueue queue_;
  TLogEntry working_;  // output thread only
  std::string line_;   // output thread only
  TLock thread_lock_;
  std::unique_ptr<TThread> thread_ SUITE_GUARDED_BY(thread_lock_);
};

TLogOutput& Output() {
  // Never destroyed: producers on other threads may still push during exit.
  static TLogOutput* output = new TLogOutput;
  return *output;
}

// Stops the output thread at process exit.
struct TLogOutputShutdown {
  TLogOutputShutdown() {
    // Construct the main-thread hand-off's state before this object, so that
    // it is destroyed after the shut-down below has used it.
    PendingMainThreadCalls();
    SetMainThreadCallsEnabled(MainThreadCallsEnabled());
  }
  ~TLogOutputShutdown() {
    g_finalizing.store(true);
    Output().Shutdown();
    ClearLibraryLogState();
  }
} g_shutdown;

// Synchronous deliveries collected while a TDeliveryScope is open; the
// list is allocated on the first deferred entry only.
thread_local int t_scopeDepth = 0;
thread_local std::vector<TLogEntry>* t_deferred = nullptr;

void DeliverNow(TLogEntry& entry) {
  std::string line;
  try {
    FormatAndDeliver(entry, line);
  } catch (...) {
    ShowDeliveryError(std::current_exception());
  }
}

}  // namespace

bool SyncLogOutput() { return g_sync.load(); }
void SetSyncLogOutput(bool sync) { g_sync.store(sync); }
bool LogOutputFinalizing() { return g_finalizing.load(); }

TLogQueue& OutputQueue() { return Output().Queue(); }

void PushOutput(TLogEntry&& entry) {
  if (g_finalizing.load()) return;
  if (!g_sync.load()) {
    Output().Push(std::move(entry));
  } else if (t_scopeDepth > 0) {
    if (!t_deferred) t_deferred = new std::vector<TLogEntry>;
    t_deferred->push_back(std::move(entry));
  } else {
    DeliverNow(entry);
  }
}

TDeliveryScope::TDeliveryScope() { ++t_scopeDepth; }

TDeliveryScope::~TDeliveryScope() {
  if (--t_scopeDepth > 0 || !t_deferred) return;
  // Delivery may log again (an OnLog handler calling Log): that opens a new
  // outermost scope with a list of its own.
  std::unique_ptr<std::vector<TLogEntry>> entries(t_deferred);
  t_deferred = nullptr;
  for (TLogEntry& entry : *entries) DeliverNow(entry);
}

void FormatAndDeliver(TLogEntry& entry, std::string& line) {
  if (g_finalizing.load()) return;
  line = FormatLogLine(entry, LogFlags.load(), static_cast<uint32_t>(MainThreadId()));
  entry.LongText.reset();
  entry.LongTextSize = 0;
  TLogFile& file = ProcessLogFile();
  if (file.Wanted()) {
    try {
      file.WriteLine(line);
    } catch (const std::exception& error) {
      file.SetEnabled(false);
      ShowInformation(error.what());
    }
  }
  FireOnLog(entry, line);
}
