#pragma once
// TEventHandler, the components' event slot, is public (mediasuite/base.h).
#include "mediasuite/base.h"
