/*
 * Keeps one static packet whose data pointer is its own address.
 */
#include "engine/flush_packet.h"

#include "binding/av_codec_slots.h"

namespace {
AVPacket flush_packet{};
}

AVPacket& FlushPacket() { return flush_packet; }

void InitFlushPacket() {
  slot::av_init_packet(&flush_packet);
  flush_packet.data = reinterpret_cast<uint8_t*>(&flush_packet);
}

bool IsFlushPacket(const AVPacket* packet) {
  // The address test also matches before InitFlushPacket has set data.
  return packet == &flush_packet ||
         (packet != nullptr && packet->data == reinterpret_cast<const uint8_t*>(&flush_packet));
}
