// Packets per second through one packet queue: the read thread puts, a
// decoder thread gets (blocking), as during playback. Argument: payload
// bytes per packet (0 = null packets, no payload allocation).

#include <benchmark/benchmark.h>

#include <thread>

#include "binding/av_codec_slots.h"
#include "binding/library_loader.h"
#include "engine/read/flush_packet.h"
#include "engine/read/packet_queue.h"

namespace {

constexpr int kBatch = 20000;

void BM_PacketQueue_PutGetTwoThreads(benchmark::State& state) {
  if (!FFLoader().LoadLibs(PlayerLibraries)) {
    state.SkipWithError(FFLoader().LastErrorMessage().c_str());
    return;
  }
  InitFlushPacket();
  const int payload = static_cast<int>(state.range(0));
  TPacketQueue queue;
  if (PacketQueueInit(queue, nullptr) != 0) {
    state.SkipWithError("queue creation failed");
    return;
  }
  PacketQueueStart(queue);
  AVPacket flush{};
  PacketQueueGet(queue, &flush, true, nullptr);

  for (auto _ : state) {
    std::thread consumer([&] {
      AVPacket packet{};
      for (int i = 0; i < kBatch; ++i) {
        if (PacketQueueGet(queue, &packet, true, nullptr) != 1) return;
        slot::av_packet_unref(&packet);
      }
    });
    for (int i = 0; i < kBatch; ++i) {
      AVPacket packet{};
      if (payload > 0)
        slot::av_new_packet(&packet, payload);
      packet.duration = 1;
      PacketQueuePut(queue, &packet);
    }
    consumer.join();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  PacketQueueDestroy(queue);
}
BENCHMARK(BM_PacketQueue_PutGetTwoThreads)->Arg(0)->Arg(1024)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
