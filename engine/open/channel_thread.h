#pragma once
// TChannelThread: runs one stream switch on its own thread while the caller
// waits (the audio stream index setter). The caller creates it (it starts at
// once), waits for it (RunChannelSwitch: on the main thread the wait serves
// marshalled calls) and frees it. The switch's result is dropped.

extern "C" {
#include <libavutil/avutil.h>
}

#include "platform/thread.h"

class TOpenHost;
struct TVideoState;

// The stream switch of the media-open code (SwitchStream).
using TSwitchStreamFunc = bool (*)(TOpenHost* host, TVideoState* is, AVMediaType mediaType,
                                   int streamIndex);

class TChannelThread : public TThread {
 public:
  TChannelThread(TOpenHost& host, TVideoState* is, AVMediaType mediaType, int streamIndex,
                 TSwitchStreamFunc switchStream);
  ~TChannelThread() override;

 protected:
  void Execute() override;

 private:
  TOpenHost& host_;
  TVideoState* const video_state_;
  const AVMediaType media_type_;
  const int stream_index_;
  const TSwitchStreamFunc switch_stream_;
};

// Creates a TChannelThread, waits until it has finished and frees it.
void RunChannelSwitch(TOpenHost& host, TVideoState* is, AVMediaType mediaType,
                      int streamIndex, TSwitchStreamFunc switchStream);
