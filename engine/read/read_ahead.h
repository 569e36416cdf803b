#pragma once
// When the read thread stops reading ahead. The queue totals are read
// without the queue's lock (a stale value delays one decision by one idle
// wait). Any thread.

#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
}

struct TPacketQueue;

// Bytes queued over the three packet queues above which reading pauses.
constexpr int64_t kMaxQueueSize = 15 * 1024 * 1024;
// A stream has enough when it holds more than this many packets ...
constexpr int kMinFrames = 25;
// ... covering more than this many seconds (when the durations are known).
constexpr double kMinQueuedSeconds = 1.0;

// True when the stream needs no more packets: no stream (negative index),
// an aborted queue, an attached picture, or more than kMinFrames packets
// that cover more than kMinQueuedSeconds (or whose durations are unknown).
bool StreamHasEnoughPackets(const AVStream* stream, int streamIndex, const TPacketQueue& queue);
