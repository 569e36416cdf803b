#pragma once
// SUITE_API, the mark of what the shared library exports, is the public
// headers' own (mediasuite/base.h).
#include "mediasuite/base.h"
