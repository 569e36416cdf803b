#pragma once
// The media information component, TFFDecoder: opens a file and reports its
// format, streams and metadata without playing it.

#include "info/ff_decoder.h"
