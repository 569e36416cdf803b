#pragma once
// Measurements on played audio (packed signed 16-bit samples, channels
// interleaved), for the tests that read what the "disk" audio driver wrote.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The whole file as 16-bit samples (a trailing odd byte is dropped).
inline std::vector<int16_t> ReadS16File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
  return samples;
}

// One channel of interleaved samples.
inline std::vector<int16_t> ChannelOf(const std::vector<int16_t>& samples, int channels, int channel) {
  std::vector<int16_t> out;
  out.reserve(samples.size() / channels);
  for (size_t i = channel; i < samples.size(); i += channels) out.push_back(samples[i]);
  return out;
}

// A stretch [Begin, End) of sound between silences.
struct TSoundRun {
  size_t Begin = 0;
  size_t End = 0;
  size_t Length() const { return End - Begin; }
};

// The stretches of one channel that are not silence, silence being at least
// minSilence consecutive samples with |value| <= threshold (a tone passes
// zero only for a sample or two).
inline std::vector<TSoundRun> SoundRuns(const std::vector<int16_t>& mono, size_t minSilence = 24,
                                        int threshold = 0) {
  std::vector<TSoundRun> runs;
  size_t quiet = 0;
  bool inRun = false;
  TSoundRun run;
  for (size_t i = 0; i < mono.size(); ++i) {
    if (std::abs(mono[i]) <= threshold) {
      ++quiet;
      if (inRun && quiet >= minSilence) {
        run.End = i + 1 - quiet;
        runs.push_back(run);
        inRun = false;
      }
    } else {
      if (!inRun) {
        run.Begin = i;
        inRun = true;
      }
      quiet = 0;
    }
  }
  if (inRun) {
    run.End = mono.size() - quiet;
    runs.push_back(run);
  }
  return runs;
}

// Samples from the first sound to the end of the last (gaps included); 0
// for silence.
inline size_t SoundSpan(const std::vector<TSoundRun>& runs) {
  return runs.empty() ? 0 : runs.back().End - runs.front().Begin;
}

// Frequency (Hz) of a tone from its rising zero crossings, counted inside
// each run of sound so silent gaps do not bend the figure: crossings ÷ the
// samples they span. 0 when fewer than two crossings were found.
inline double ToneFrequency(const std::vector<int16_t>& mono, const std::vector<TSoundRun>& runs,
                            int sampleRate) {
  double periods = 0;
  double spanned = 0;
  for (const TSoundRun& run : runs) {
    long first = -1, last = -1, count = 0;
    for (size_t i = run.Begin + 1; i < run.End; ++i) {
      if (mono[i - 1] < 0 && mono[i] >= 0) {
        if (first < 0) first = static_cast<long>(i);
        last = static_cast<long>(i);
        ++count;
      }
    }
    if (count >= 2) {
      periods += static_cast<double>(count - 1);
      spanned += static_cast<double>(last - first);
    }
  }
  return spanned > 0 ? periods * sampleRate / spanned : 0;
}

// Largest |sample| inside the runs.
inline int PeakAmplitude(const std::vector<int16_t>& mono, const std::vector<TSoundRun>& runs) {
  int peak = 0;
  for (const TSoundRun& run : runs)
    for (size_t i = run.Begin; i < run.End; ++i) peak = std::max(peak, std::abs(static_cast<int>(mono[i])));
  return peak;
}
