#pragma once
// Playback clocks (audio, video, external).
//
// Threads: the audio callback, the display refresh, the decoder threads and
// the application's thread (pause toggle, position) read and write clocks
// without a lock; each field is a relaxed atomic written by one side at a
// time. A torn combination of fields only disturbs one correction step.
// The clock maths take the time explicitly (seconds); the variants without a
// time read av_gettime_relative.

#include <atomic>
#include <cstdint>

// Clocks further apart than this are not corrected against each other.
constexpr double kNoSyncThreshold = 10.0;

struct TClock {
  std::atomic<double> Pts{0};          // clock value at the last update, seconds
  std::atomic<double> PtsDrift{0};     // Pts minus the time of the last update
  std::atomic<double> LastUpdated{0};  // time of the last update, seconds
  std::atomic<double> Speed{1.0};
  std::atomic<int32_t> Serial{0};      // packet serial the value belongs to
  std::atomic<int> Paused{0};          // frozen at Pts
  // The serial this clock follows: a packet queue's, or the clock's own
  // Serial for the external clock. Borrowed; set by InitClock.
  const std::atomic<int32_t>* QueueSerial = nullptr;
  // When set, a clock whose Serial differs from *QueueSerial reads NaN.
  std::atomic<bool> SerialCheck{true};
};

// Current time for the clocks: av_gettime_relative() / 1000000.
double ClockNow();

// Speed 1.0, not paused, serial check on, then SetClock(NaN, -1).
// `queueSerial` nil: the clock follows its own serial.
void InitClock(TClock& clock, const std::atomic<int32_t>* queueSerial);
void InitClockAt(TClock& clock, const std::atomic<int32_t>* queueSerial, double now);

double GetClock(const TClock& clock);
double GetClockAt(const TClock& clock, double now);
// The value the clock has without its serial check (NaN only when the
// clock itself holds none). Several threads read a clock this way at once,
// so the check is skipped for this read rather than switched off.
double GetClockIgnoringSerial(const TClock& clock);
double GetClockIgnoringSerialAt(const TClock& clock, double now);

void SetClock(TClock& clock, double pts, int serial);
void SetClockAt(TClock& clock, double pts, int serial, double time);

// Re-anchors the clock at its current value, then changes its speed.
void SetClockSpeed(TClock& clock, double speed);
void SetClockSpeedAt(TClock& clock, double speed, double now);

// Moves `clock` to `slave` when the slave has a value and the clock has none
// or is more than 10 s away from it.
void SyncClockToSlave(TClock& clock, const TClock& slave);
void SyncClockToSlaveAt(TClock& clock, const TClock& slave, double now);
