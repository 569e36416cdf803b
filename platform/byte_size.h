#pragma once
// Byte counts as text. Any thread.

#include <cstdint>
#include <string>

// "1.50 GB", "2.00 MB", "1.00 KB" above 1 GiB, 1 MiB and 1 KiB, otherwise
// "<n> Byte". The decimal separator is that of the process's numeric locale
// (LC_NUMERIC).
std::string FormatByteSize(int64_t size);
