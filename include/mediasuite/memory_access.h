#pragma once
// The memory-access adapter, TMemoryAccessAdapter: the application serves
// the bytes of a "memory:" URL itself through OnOpen/OnRead/OnSeek/OnClose.
// RegisterMemoryProtocol makes "memory:" known to the media library; the
// file and memory streams are ready-made sources to serve from.

#include "memio/file_stream.h"
#include "memio/memory_access_adapter.h"
#include "memio/memory_protocol.h"
#include "memio/memory_stream.h"
