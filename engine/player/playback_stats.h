#pragma once
// Counters of the current (or last) playback, for tests, benchmarks and
// diagnostics: pictures shown, pictures dropped before queueing (early) and
// at display (late), the decoder's changes of quality and the audio
// callback's starvations, and the video clock's distance from the master clock
// each time a picture is shown; and how long the steps of the start took,
// from the Open call to the first picture on screen.
//
// Threads: the display refresh (play thread) records shown pictures; the
// player copies the video state's drop and pace counters when it reads the
// record or closes the media; the application reads a snapshot. Each start step is
// noted by the thread that takes it (the opener or read thread, the video
// decoder thread, the play thread). Every field is a relaxed atomic; a
// snapshot may mix values of two neighbouring refreshes.
// Owned by the player; reset by each OpenMedia.

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include "mediasuite/player.h"

class TPlaybackStats {
 public:
  TPlaybackStats() { Reset(); }

  // Counters and start steps back to zero (a new playback).
  void Reset() {
    pictures_shown_.store(0, std::memory_order_relaxed);
    early_drops_.store(0, std::memory_order_relaxed);
    late_drops_.store(0, std::memory_order_relaxed);
    StorePaceCounters(0, 0, 0);
    last_av_diff_.store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);
    max_abs_av_diff_.store(0, std::memory_order_relaxed);
    av_samples_.store(0, std::memory_order_relaxed);
    sum_abs_av_diff_.store(0, std::memory_order_relaxed);
    ForgetStartupSteps();
  }

  // The application called Open: the start steps count from now (an open
  // that fails early leaves none).
  void NoteOpenCalled() {
    open_called_.store(Now(), std::memory_order_relaxed);
    ForgetStartupSteps();
  }

  // The thread that took `step`: its time, the first time only. Called for
  // every picture, so a step already taken costs one plain load.
  void NoteStartupStep(TStartupStep step) {
    if (startup_[step].load(std::memory_order_relaxed) != kNotTaken) return;
    int64_t expected = kNotTaken;
    startup_[step].compare_exchange_strong(expected, Now() - open_called_.load(std::memory_order_relaxed),
                                           std::memory_order_relaxed);
  }

  // Display refresh: one picture was shown; avDiff NaN when a clock had no
  // value.
  void NotePictureShown(double avDiff) {
    pictures_shown_.fetch_add(1, std::memory_order_relaxed);
    last_av_diff_.store(avDiff, std::memory_order_relaxed);
    if (std::isnan(avDiff)) return;
    av_samples_.fetch_add(1, std::memory_order_relaxed);
    const double magnitude = std::fabs(avDiff);
    // One writer: load and store need no read-modify-write.
    sum_abs_av_diff_.store(sum_abs_av_diff_.load(std::memory_order_relaxed) + magnitude,
                           std::memory_order_relaxed);
    if (magnitude > max_abs_av_diff_.load(std::memory_order_relaxed))
      max_abs_av_diff_.store(magnitude, std::memory_order_relaxed);  // one writer
  }

  // The video state's drop counters (they count per playback).
  void StoreDrops(int64_t early, int64_t late) {
    early_drops_.store(early, std::memory_order_relaxed);
    late_drops_.store(late, std::memory_order_relaxed);
  }

  // The video state's pace counters (they count per playback).
  void StorePaceCounters(int64_t qualityLowered, int64_t qualityRestored, int64_t audioStarved) {
    quality_lowered_.store(qualityLowered, std::memory_order_relaxed);
    quality_restored_.store(qualityRestored, std::memory_order_relaxed);
    audio_starved_.store(audioStarved, std::memory_order_relaxed);
  }

  TPlaybackStatsSnapshot Snapshot() const {
    TPlaybackStatsSnapshot s;
    s.PicturesShown = pictures_shown_.load(std::memory_order_relaxed);
    s.EarlyDrops = early_drops_.load(std::memory_order_relaxed);
    s.LateDrops = late_drops_.load(std::memory_order_relaxed);
    s.DecodeQualityLowered = quality_lowered_.load(std::memory_order_relaxed);
    s.DecodeQualityRestored = quality_restored_.load(std::memory_order_relaxed);
    s.AudioStarved = audio_starved_.load(std::memory_order_relaxed);
    s.LastAVDiff = last_av_diff_.load(std::memory_order_relaxed);
    s.MaxAbsAVDiff = max_abs_av_diff_.load(std::memory_order_relaxed);
    s.AVSamples = av_samples_.load(std::memory_order_relaxed);
    if (s.AVSamples > 0)
      s.MeanAbsAVDiff = sum_abs_av_diff_.load(std::memory_order_relaxed) / static_cast<double>(s.AVSamples);
    for (int step = 0; step < ssStepCount; ++step) {
      const int64_t us = startup_[step].load(std::memory_order_relaxed);
      if (us != kNotTaken) s.StartupMs[step] = static_cast<double>(us) / 1000.0;
    }
    return s;
  }

 private:
  static constexpr int64_t kNotTaken = INT64_MIN;
  void ForgetStartupSteps() {
    for (auto& step : startup_) step.store(kNotTaken, std::memory_order_relaxed);
  }
  // Monotonic microseconds.
  static int64_t Now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  std::atomic<int64_t> pictures_shown_{0};
  std::atomic<int64_t> early_drops_{0};
  std::atomic<int64_t> late_drops_{0};
  std::atomic<int64_t> quality_lowered_{0};
  std::atomic<int64_t> quality_restored_{0};
  std::atomic<int64_t> audio_starved_{0};
  std::atomic<double> last_av_diff_{std::numeric_limits<double>::quiet_NaN()};
  std::atomic<double> max_abs_av_diff_{0};
  std::atomic<int64_t> av_samples_{0};
  std::atomic<double> sum_abs_av_diff_{0};
  // When the last Open was called, and each start step's microseconds after
  // it (kNotTaken until taken).
  std::atomic<int64_t> open_called_{0};
  std::atomic<int64_t> startup_[ssStepCount];
};
