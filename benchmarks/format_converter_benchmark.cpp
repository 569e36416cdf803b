// Conversion of a full-HD 4:2:0 picture into the converter's 32-bit RGB
// picture, with and without the copy into the bitmap.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "binding/library_loader.h"
#include "ffhelpers/format_converter.h"

namespace {

void BM_ToRGB_1080p_yuv420p_to_32bit(benchmark::State& state) {
  if (!FFLoader().LoadLibs(PlayerLibraries)) {
    state.SkipWithError(FFLoader().LastErrorMessage().c_str());
    return;
  }
  constexpr int kWidth = 1920;
  constexpr int kHeight = 1080;
  // Each chroma plane is subsampled by two in both directions: 960 x 540 = 518400 bytes, a quarter
  // of the luma plane.
  std::vector<uint8_t> y(kWidth * kHeight), u(kWidth * kHeight / 4), v(kWidth * kHeight / 4);
  // A diagonal ramp that stays within 16 to 235, the nominal luma range: the remainder is at most
  // 219.
  for (int row = 0; row < kHeight; ++row)
    for (int x = 0; x < kWidth; ++x) y[row * kWidth + x] = static_cast<uint8_t>(16 + (x + row) % 220);
  for (size_t i = 0; i < u.size(); ++i) {
    u[i] = static_cast<uint8_t>(16 + i % 224);
    v[i] = static_cast<uint8_t>(240 - i % 224);
  }
  const uint8_t* planes[4] = {y.data(), u.data(), v.data(), nullptr};
  const int lineSizes[4] = {kWidth, kWidth / 2, kWidth / 2, 0};
  const bool copyToBitmap = state.range(0) != 0;

  // Built before the timed loop, so its construction is not measured.
  TFormatConverter converter;
  for (auto _ : state) {
    if (!converter.ToRGB(planes, lineSizes, AV_PIX_FMT_YUV420P, kWidth, kHeight, copyToBitmap)) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError(converter.LastError().c_str());
      break;
    }
    benchmark::DoNotOptimize(converter.PicturePtr());
  }
  state.SetItemsProcessed(state.iterations());
  // Counts the 32-bit output, 1920 x 1080 x 4 = 8294400 bytes per picture, not the smaller 4:2:0
  // input.
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
}
BENCHMARK(BM_ToRGB_1080p_yuv420p_to_32bit)->ArgName("copyToBitmap")->Arg(0)->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
