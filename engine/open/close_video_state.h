#pragma once
// The end of a video state: stopping its threads, freeing what it owns and
// the record itself.
//
// Threads: any thread that owns `is` at that moment (the open path, the fail
// thread, CloseMedia on the play thread or the stop wait, the destructor);
// never the video state's own read thread, which is joined here. No engine
// lock is held by the caller; FreeVideoState takes the player's opening and
// picture locks for a moment.

class TOpenHost;
struct TVideoState;

// Stops the video state's read thread (abort, join), closes its stream
// components, detaches the media information from its input and closes the
// input, destroys its queues; when `is` is the current playback, lets the
// back end release what it kept for showing it (ReleasePlaybackOutput).
void CloseVideoState(TOpenHost& host, TVideoState* is);
// CloseVideoState, then clears the player's current and opening reference
// when they point at `is` and its displayed picture, and deletes the record.
// Nil is ignored.
void FreeVideoState(TOpenHost& host, TVideoState* is);
