#pragma once
// The suite's lock idiom (TLock, TLockGuard, TUniqueLock) is declared with
// the public classes whose fields it guards (mediasuite/base.h).
#include "mediasuite/base.h"
