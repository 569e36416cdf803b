/*
 * Judges from a queue's totals whether one stream has buffered enough.
 */
#include "engine/read/read_ahead.h"

#include "engine/read/packet_queue.h"

bool StreamHasEnoughPackets(const AVStream* stream, int streamIndex, const TPacketQueue& queue) {
  constexpr auto kRelaxed = std::memory_order_relaxed;
  if (streamIndex < 0 || queue.AbortRequest.load(kRelaxed)) return true;
  if (stream && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) return true;
  if (queue.PacketCount.load(kRelaxed) <= kMinFrames) return false;
  const int64_t duration = queue.Duration.load(kRelaxed);
  // With a 1/1000 time base, 26 packets totalling 1040 units give 1.04 s: enough; 900 units do
  // not.
  return duration == 0 || !stream ||
         av_q2d(stream->time_base) * static_cast<double>(duration) > kMinQueuedSeconds;
}
