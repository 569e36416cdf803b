#pragma once
// TEvent, the manual-reset event with timed waits, is public
// (mediasuite/base.h).
#include "mediasuite/base.h"
