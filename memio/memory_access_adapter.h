#pragma once
// TMemoryAccessAdapter is public (mediasuite/memory_access.h).
#include "mediasuite/memory_access.h"
