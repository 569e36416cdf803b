#pragma once
// The process-wide flush packet.
//
// One AVPacket whose data pointer points at the packet itself. Putting it into
// a packet queue raises that queue's serial; decoders recognise the copy they
// take out by its data pointer and flush their codec.
//
// Threads: InitFlushPacket runs on the application's thread before an open;
// only its first call writes the packet (other players' threads may be
// reading it then). Afterwards every thread only reads the packet.

extern "C" {
#include <libavcodec/packet.h>
}

// The flush packet itself (owned by this unit, lives for the process).
AVPacket& FlushPacket();

// Initialises the flush packet once: av_init_packet, then data := its own
// address. Later calls do nothing.
void InitFlushPacket();

// True when `packet` is the flush packet or a copy of it (same data pointer).
bool IsFlushPacket(const AVPacket* packet);
