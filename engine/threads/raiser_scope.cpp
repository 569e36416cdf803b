/*
 * Each thread keeps a linked chain of its live scopes, pushed on construction and popped on
 * destruction, so scopes must end innermost first.
 */
#include "engine/threads/raiser_scope.h"

namespace {

thread_local const TRaiserScope* innermost = nullptr;

}  // namespace

TRaiserScope::TRaiserScope(const void* raiser) : raiser_(raiser), outer_(innermost) {
  innermost = this;
}

TRaiserScope::~TRaiserScope() { innermost = outer_; }

bool TRaiserScope::DeliveringHere(const void* raiser) {
  for (const TRaiserScope* scope = innermost; scope; scope = scope->outer_)
    if (scope->raiser_ == raiser) return true;
  return false;
}
