#pragma once
// The media information component, TFFDecoder: opens a file and reports its
// format, streams and metadata without playing it. FormatTimestamp writes
// its times ("hh:mm:ss.mmm") as the report does.

#include "info/ff_decoder.h"
#include "ffhelpers/time_format.h"
