// Costs of logging on the producer's side:
// - a library message above the level (one comparison, no lock);
// - a library line that is delivered (assembly, prefix, copy into the output
//   queue; the output thread formats and delivers meanwhile);
// - a component's Log call with a log file open (the disk is the output
//   thread's business, never the caller's).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "binding/av_util_slots.h"
#include "binding/library_loader.h"
#include "logging/logger.h"

namespace {

const AVClass kBenchClass = {.class_name = "bench",
                             .item_name = [](void*) { return "bench"; },
                             .option = nullptr,
                             .version = LIBAVUTIL_VERSION_INT};
struct TBenchContext {
  const AVClass* Class = &kBenchClass;
} g_context;

TFFLogger* g_logger = nullptr;

void BM_LibraryLogAboveLevel(benchmark::State& state) {
  for (auto _ : state) slot::av_log(&g_context, AV_LOG_DEBUG, "frame %d decoded\n", 42);
}
BENCHMARK(BM_LibraryLogAboveLevel)->ThreadRange(1, 2);

void BM_LibraryLogDelivered(benchmark::State& state) {
  int n = 0;
  // Different texts, so that nothing is collapsed.
  for (auto _ : state) slot::av_log(&g_context, AV_LOG_INFO, "stream %d opened\n", ++n);
}
BENCHMARK(BM_LibraryLogDelivered)->ThreadRange(1, 2);

void BM_ComponentLogToFile(benchmark::State& state) {
  for (auto _ : state) g_logger->Log(g_logger, llInfo, "player state changed to psPlay");
}
BENCHMARK(BM_ComponentLogToFile)->ThreadRange(1, 2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!FFLoader().LoadLibs(PlayerLibraries)) {
    std::fprintf(stderr, "%s\n", FFLoader().LastErrorMessage().c_str());
    return 1;
  }
  const std::filesystem::path logFile =
      std::filesystem::temp_directory_path() / "logging_benchmark.log";
  {
    auto logger = std::make_unique<TFFLogger>();
    g_logger = logger.get();
    logger->SetTriggerEventInMainThread(false);
    logger->OnLog = [](const TFFBaseComponent*, int, TLogLevel, const std::string& line) {
      benchmark::DoNotOptimize(line.data());
    };
    logger->SetLogFile(logFile.string());
    logger->SetLogToFile(true);
    benchmark::RunSpecifiedBenchmarks();
    logger->SetLogToFile(false);
  }
  std::filesystem::remove(logFile);
  benchmark::Shutdown();
  return 0;
}
