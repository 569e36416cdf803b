/*
 * Guards the component's name with a lock on both reading and writing, and masks floating-point
 * exceptions once per process.
 */
#include "platform/base_component.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#include "platform/lock.h"
#endif

std::string TFFBaseComponent::Name() const {
  TLockGuard lock(name_lock_);
  return name_;
}

void TFFBaseComponent::SetName(const std::string& value) {
  TLockGuard lock(name_lock_);
  name_ = value;
}

void TFFBaseComponent::MaskFPUExceptions() {
  static std::atomic<bool> done{false};
  // exchange returns the old value, so of several simultaneous callers exactly one goes on.
  if (done.exchange(true)) return;
#if defined(__x86_64__) || defined(__i386__)
  const uint16_t control_word = 0x133F;
  asm volatile("fldcw %0" : : "m"(control_word));
  // Bits 7-12 of MXCSR are the six SSE exception masks.
  _mm_setcsr(_mm_getcsr() | 0x1F80u);
#endif
}
