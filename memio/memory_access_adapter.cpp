/*
 * Creates the event stream first, then binds the five public references to its slots, following
 * declaration order.
 */
#include "memio/memory_access_adapter.h"

TMemoryAccessAdapter::TMemoryAccessAdapter()
    : stream_(std::make_unique<TCustomEventStream>()),
      OnOpen(stream_->OnOpen),
      OnClose(stream_->OnClose),
      OnRead(stream_->OnRead),
      OnWrite(stream_->OnWrite),
      OnSeek(stream_->OnSeek) {}

TMemoryAccessAdapter::~TMemoryAccessAdapter() = default;
