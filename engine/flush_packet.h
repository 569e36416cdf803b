#pragma once
// The process-wide flush packet.
//
// One AVPacket whose data pointer points at the packet itself. Putting it into
// a packet queue raises that queue's serial; decoders recognise the copy they
// take out by its data pointer and flush their codec.
//
// Threads: InitFlushPacket runs on the application's thread before an open,
// while no engine thread of any video state runs. Afterwards every thread only
// reads the packet.

extern "C" {
#include <libavcodec/packet.h>
}

// The flush packet itself (owned by this unit, lives for the process).
AVPacket& FlushPacket();

// Re-initialises the flush packet: av_init_packet, then data := its own address.
void InitFlushPacket();

// True when `packet` is the flush packet or a copy of it (same data pointer).
bool IsFlushPacket(const AVPacket* packet);
