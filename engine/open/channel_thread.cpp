#include "engine/open/channel_thread.h"

TChannelThread::TChannelThread(TOpenHost& host, TVideoState* is, AVMediaType mediaType,
                               int streamIndex, TSwitchStreamFunc switchStream)
    : host_(host),
      video_state_(is),
      media_type_(mediaType),
      stream_index_(streamIndex),
      switch_stream_(switchStream) {
  Start();
}

TChannelThread::~TChannelThread() {
  Terminate();
  WaitFor();
}

void TChannelThread::Execute() {
  if (switch_stream_) switch_stream_(&host_, video_state_, media_type_, stream_index_);
}

void RunChannelSwitch(TOpenHost& host, TVideoState* is, AVMediaType mediaType,
                      int streamIndex, TSwitchStreamFunc switchStream) {
  TChannelThread thread(host, is, mediaType, streamIndex, switchStream);
  thread.WaitFor();
}
