#pragma once
// Base class of the suite's components (player, media information, logger,
// memory-access adapter).
//
// Threads: About, Version and the two settings are set by the application's
// thread (normally the main thread). Timeout is read by worker threads while
// they wait for I/O, so both settings are atomics. Name is read by the log
// output thread for line prefixes while the application may rename the
// component, so it is guarded by name_lock_.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/export.h"
#include "platform/lock.h"

// The base of every component (players, logger, media information,
// memory-access adapter): its name, the two settings and the version text.
class SUITE_API TFFBaseComponent {
 public:
  // Timeout and SecondaryTimeout at creation (milliseconds).
  static constexpr int32_t kDefaultSetting = 30000;

  TFFBaseComponent() = default;
  virtual ~TFFBaseComponent() = default;
  TFFBaseComponent(const TFFBaseComponent&) = delete;
  TFFBaseComponent& operator=(const TFFBaseComponent&) = delete;

  // Free text for the application; empty at creation.
  const std::string& About() const { return about_; }
  void SetAbout(const std::string& value) { about_ = value; }

  // The suite's version, "7.0".
  std::string Version() const { return "7.0"; }

  // I/O time-out in milliseconds (30000 at creation). The player bounds every
  // blocking library call by it: an open whose input delivers nothing for
  // that long fails, and a playback whose input stops delivering ends on a
  // read error once one read has waited that long, its position held where
  // the data stopped. Both texts (LastErrorMessage and the log) end in
  // "connecting/reading timeout".
  int32_t Timeout() const { return timeout_.load(std::memory_order_relaxed); }
  virtual void SetTimeout(int32_t value) { timeout_.store(value, std::memory_order_relaxed); }

  // Second 32-bit setting of every component (30000 at creation). Derived
  // components may give it a meaning; nothing in the suite reads it.
  int32_t SecondaryTimeout() const { return secondary_timeout_.load(std::memory_order_relaxed); }
  virtual void SetSecondaryTimeout(int32_t value) {
    secondary_timeout_.store(value, std::memory_order_relaxed);
  }

  // The component's name as the application gave it ("RIZovedi").
  std::string Name() const;
  void SetName(const std::string& value);

  // The class name used in log prefixes ("[TRIZovedi.RIZovedi] ").
  virtual std::string ClassName() const { return "TFFBaseComponent"; }

  // On its first call only: sets the x87 control word to 0x133F (all six
  // exceptions masked, extended precision, round to nearest) and masks every
  // SSE exception in MXCSR. Later calls do nothing. Both registers are per
  // thread: the programs call this on their main thread at start-up.
  static void MaskFPUExceptions();

 private:
  std::string about_;
  std::atomic<int32_t> timeout_{kDefaultSetting};
  std::atomic<int32_t> secondary_timeout_{kDefaultSetting};
  mutable TLock name_lock_;
  std::string name_ SUITE_GUARDED_BY(name_lock_);
};
