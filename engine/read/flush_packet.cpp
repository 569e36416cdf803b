#include "engine/read/flush_packet.h"

#include <mutex>

#include "binding/av_codec_slots.h"

namespace {
AVPacket flush_packet{};
std::once_flag flush_packet_made;
}

AVPacket& FlushPacket() { return flush_packet; }

void InitFlushPacket() {
  // Its fields never change once set: other players' threads read it while
  // a new open calls this again.
  std::call_once(flush_packet_made, [] {
    slot::av_init_packet(&flush_packet);
    flush_packet.data = reinterpret_cast<uint8_t*>(&flush_packet);
  });
}

bool IsFlushPacket(const AVPacket* packet) {
  return packet == &flush_packet ||
         (packet != nullptr && packet->data == reinterpret_cast<const uint8_t*>(&flush_packet));
}
