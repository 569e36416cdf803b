#pragma once
// TStream and TSeekOrigin are public (mediasuite/memory_access.h).
#include "mediasuite/memory_access.h"
