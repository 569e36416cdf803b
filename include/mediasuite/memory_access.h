#pragma once
// The memory-access adapter, TMemoryAccessAdapter: the application serves
// the bytes of a "memory:" URL itself through OnOpen/OnRead/OnSeek/OnClose.

#include "memio/memory_access_adapter.h"
