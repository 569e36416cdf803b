/*
 * Computes the age as the time since boot minus the process's start time, which the kernel gives
 * in clock ticks since boot.
 */
#include "apps/quickplay/process_age.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

double ProcessAgeMs() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1;
  // The command name (field 2) may hold spaces: fields are counted after its
  // closing parenthesis, where field 3 starts.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  unsigned long long startTicks = 0;
  for (int number = 3; fields >> field; ++number) {
    if (number == 22) {
      startTicks = std::stoull(field);
      break;
    }
  }
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  timespec now{};
  // CLOCK_BOOTTIME includes suspended time, as the start time does.
  if (!startTicks || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
  // At 100 ticks per second, 12345 ticks are 123450 ms.
  return nowMs - startTicks * 1000.0 / ticksPerSecond;
}
