#pragma once
// TFileStream is public (mediasuite/memory_access.h).
#include "mediasuite/memory_access.h"
