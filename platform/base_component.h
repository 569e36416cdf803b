#pragma once
// TFFBaseComponent, the base of every component, is public
// (mediasuite/base.h).
#include "mediasuite/base.h"
