#pragma once
// TMemoryAccessAdapter: the component that gives an application a
// TCustomEventStream to name in memory URLs ("memory:<EventStream()->Handle()>:...")
// and publishes that stream's switch and events as its own. Handlers
// receive the stream, not the adapter, as sender.
//
// Ownership: the adapter creates its stream and frees it with itself.
// Threads: see TCustomEventStream; the members below are the stream's.

#include <memory>

#include "memio/event_stream.h"
#include "platform/base_component.h"
#include "platform/export.h"

class SUITE_API TMemoryAccessAdapter : public TFFBaseComponent {
 public:
  TMemoryAccessAdapter();
  ~TMemoryAccessAdapter() override;

  std::string ClassName() const override { return "TMemoryAccessAdapter"; }

  // The owned stream.
  TCustomEventStream* EventStream() const { return stream_.get(); }

  // True at creation.
  bool TriggerEventInMainThread() const { return stream_->TriggerEventInMainThread(); }
  void SetTriggerEventInMainThread(bool value) { stream_->SetTriggerEventInMainThread(value); }

 private:
  std::unique_ptr<TCustomEventStream> stream_;  // first: the references below name its slots

 public:
  // The stream's event slots: assigning here assigns there.
  TEventHandler<TStreamOpenEvent>& OnOpen;
  // @copydoc OnOpen
  TEventHandler<TStreamCloseEvent>& OnClose;
  // @copydoc OnOpen
  TEventHandler<TStreamReadEvent>& OnRead;
  // @copydoc OnOpen
  TEventHandler<TStreamWriteEvent>& OnWrite;
  // @copydoc OnOpen
  TEventHandler<TStreamSeekEvent>& OnSeek;
};
