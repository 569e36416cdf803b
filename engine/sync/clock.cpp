/*
 * Keeps playback clocks that advance by themselves between updates. SetClockAt stores a time stamp
 * and the moment it was set, and the getters extrapolate from there. The variants ending in At
 * take the current time as an argument, so several steps can share one reading; the others pass
 * ClockNow.
 */
#include "engine/sync/clock.h"

#include <cmath>

#include "binding/av_util_slots.h"

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}

double ClockNow() { return static_cast<double>(slot::av_gettime_relative()) / 1000000.0; }

void InitClockAt(TClock& clock, const std::atomic<int32_t>* queueSerial, double now) {
  clock.Speed.store(1.0, kRelaxed);
  clock.Paused.store(0, kRelaxed);
  clock.SerialCheck.store(true, kRelaxed);
  // Without a queue the clock is compared with its own serial, so the check in GetClockAt cannot
  // fail.
  clock.QueueSerial = queueSerial ? queueSerial : &clock.Serial;
  SetClockAt(clock, NAN, -1, now);
}

void InitClock(TClock& clock, const std::atomic<int32_t>* queueSerial) {
  InitClockAt(clock, queueSerial, ClockNow());
}

double GetClockAt(const TClock& clock, double now) {
  if (clock.SerialCheck.load(kRelaxed) && clock.QueueSerial &&
      clock.QueueSerial->load(kRelaxed) != clock.Serial.load(kRelaxed))
    return NAN;
  return GetClockIgnoringSerialAt(clock, now);
}

double GetClockIgnoringSerial(const TClock& clock) {
  return GetClockIgnoringSerialAt(clock, ClockNow());
}

double GetClockIgnoringSerialAt(const TClock& clock, double now) {
  if (clock.Paused.load(kRelaxed)) return clock.Pts.load(kRelaxed);
  double speed = clock.Speed.load(kRelaxed);
  // Equals Pts + (now - LastUpdated) * Speed. Pts 10 set at 100 and read at 104 with speed 1.5:
  // -90 + 104 + 2 = 16.
  return clock.PtsDrift.load(kRelaxed) + now -
         (now - clock.LastUpdated.load(kRelaxed)) * (1.0 - speed);
}

double GetClock(const TClock& clock) { return GetClockAt(clock, ClockNow()); }

void SetClockAt(TClock& clock, double pts, int serial, double time) {
  clock.Pts.store(pts, kRelaxed);
  clock.LastUpdated.store(time, kRelaxed);
  clock.PtsDrift.store(pts - time, kRelaxed);
  clock.Serial.store(serial, kRelaxed);
}

void SetClock(TClock& clock, double pts, int serial) { SetClockAt(clock, pts, serial, ClockNow()); }

void SetClockSpeedAt(TClock& clock, double speed, double now) {
  // The clock is set anew at its present value first; otherwise the new speed would also apply to
  // time already elapsed and the clock would jump.
  SetClockAt(clock, GetClockAt(clock, now), clock.Serial.load(kRelaxed), now);
  clock.Speed.store(speed, kRelaxed);
}

void SetClockSpeed(TClock& clock, double speed) { SetClockSpeedAt(clock, speed, ClockNow()); }

void SyncClockToSlaveAt(TClock& clock, const TClock& slave, double now) {
  double clockValue = GetClockAt(clock, now);
  double slaveValue = GetClockAt(slave, now);
  // A slave without a valid time changes nothing; small differences are left alone.
  if (!std::isnan(slaveValue) &&
      (std::isnan(clockValue) || std::fabs(clockValue - slaveValue) > kNoSyncThreshold))
    SetClockAt(clock, slaveValue, slave.Serial.load(kRelaxed), now);
}

void SyncClockToSlave(TClock& clock, const TClock& slave) {
  SyncClockToSlaveAt(clock, slave, ClockNow());
}
