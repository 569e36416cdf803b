#pragma once
// The thread-safety annotations (SUITE_GUARDED_BY, SUITE_REQUIRES, ...) are
// declared with the public classes that carry them (mediasuite/base.h).
#include "mediasuite/base.h"
