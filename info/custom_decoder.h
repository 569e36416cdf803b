#pragma once
// TCustomDecoder is public (mediasuite/media_info.h).
#include "mediasuite/media_info.h"
