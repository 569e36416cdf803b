#pragma once
// TCustomEventStream is public (mediasuite/memory_access.h); this adds the
// courier it hands its calls to the main thread with.
#include "mediasuite/memory_access.h"
#include "memio/main_thread_courier.h"
