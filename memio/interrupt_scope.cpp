/*
 * Keeps one current interrupt check per thread; nested scopes must end in reverse order to restore
 * it correctly.
 */
#include "memio/interrupt_scope.h"

namespace {

thread_local TInterruptCheck current_check;

}  // namespace

TInterruptScope::TInterruptScope(TInterruptCheck check) : previous_(current_check) {
  current_check = check;
}

TInterruptScope::~TInterruptScope() { current_check = previous_; }

TInterruptCheck CurrentInterruptCheck() { return current_check; }
