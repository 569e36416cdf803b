#pragma once
// AppPath and FileSizeOf are public (mediasuite/base.h).
#include "mediasuite/base.h"
