/*
 * Keeps a per-thread chain of nested scopes, so code can ask whether a given raiser is delivering
 * on the current thread; scopes must end innermost first.
 */
#include "engine/threads/delivery_scope.h"

namespace {

thread_local const TDeliveryScope* innermost = nullptr;

}  // namespace

TDeliveryScope::TDeliveryScope(const TThread* raiser) : raiser_(raiser), outer_(innermost) {
  innermost = this;
}

TDeliveryScope::~TDeliveryScope() { innermost = outer_; }

bool TDeliveryScope::DeliveringHere(const TThread* raiser) {
  for (const TDeliveryScope* scope = innermost; scope; scope = scope->outer_)
    if (scope->raiser_ == raiser) return true;
  return false;
}
