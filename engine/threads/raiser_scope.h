#pragma once
// TRaiserScope: marks the calling thread as running an application
// handler that an engine thread raised and now waits for (the notification
// thread's OnState/OnPosition, the fail thread's OnOpenFailed), on whichever
// thread the handler runs: the main thread through CallInMainThread, or the
// raising thread itself. An operation called from inside the handler asks
// DeliveringHere before it waits for an engine thread: waiting for the thread
// that waits for this very handler would never end, so the player lets that
// thread finish on its own after the handler returns (TWorkerThreads).
//
// Threads: the marks are thread-local; each thread sees only its own.

class TThread;

class TRaiserScope {
 public:
  explicit TRaiserScope(const void* raiser);
  ~TRaiserScope();
  TRaiserScope(const TRaiserScope&) = delete;
  TRaiserScope& operator=(const TRaiserScope&) = delete;

  // Whether the calling thread is inside a handler that `raiser` waits for
  // (nested handlers included).
  static bool DeliveringHere(const void* raiser);

 private:
  const void* raiser_;
  const TRaiserScope* outer_;
};
