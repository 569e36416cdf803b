#pragma once
// Stream components: opening and closing the decoder of one stream of a
// video state's input (codec, options, audio graph and device, decoder
// thread).
//
// Threads: the read thread (open phase) or the opener with
// OpenInCallerThread; the application's or a channel thread for a stream
// switch; the closing thread (CloseVideoState). One thread at a time per
// video state: the caller owns the component while it opens or closes it.
// No engine lock is held or taken here.

class TOpenHost;
struct TVideoState;

// Opens the decoder of stream streamIndex of is's input and starts its
// thread: 0 or a negative error (logged; a refused option or a failed codec
// open is also remembered as LastErrorMessage).
int OpenStreamComponent(TOpenHost& host, TVideoState* is, int streamIndex);
// Stops and frees the decoder of stream streamIndex; an index outside the
// streams is ignored.
void CloseStreamComponent(TOpenHost& host, TVideoState* is, int streamIndex);
