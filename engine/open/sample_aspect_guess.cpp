#include "engine/open/sample_aspect_guess.h"

#include <numeric>

namespace {

// The ratio in lowest terms, or 0/1 when it is not a positive ratio.
AVRational Normalised(AVRational ratio) {
  if (ratio.num <= 0 || ratio.den <= 0) return {0, 1};
  const int divisor = std::gcd(ratio.num, ratio.den);
  return {ratio.num / divisor, ratio.den / divisor};
}

}  // namespace

AVRational GuessSampleAspectRatio(const AVStream* stream, const AVFrame* frame) {
  const AVRational undefined{0, 1};
  const AVRational fromStream = stream ? Normalised(stream->sample_aspect_ratio) : undefined;
  if (fromStream.num) return fromStream;
  if (frame) return Normalised(frame->sample_aspect_ratio);
  return stream && stream->codecpar ? Normalised(stream->codecpar->sample_aspect_ratio) : undefined;
}
