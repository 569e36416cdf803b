#pragma once
// Words for the media libraries' error codes.
//
// The table is constant and lives for the whole process; any thread may read
// it and call ErrorText.

#include <cstdint>
#include <span>
#include <string>

struct TErrorItem {
  int32_t Code;
  const char* Text;
};

// The 174 rows in their fixed order: negated socket error numbers, the
// libraries' four-character tag errors, negated C runtime error numbers. A
// code may occur twice; lookups take the first row, so the order matters.
std::span<const TErrorItem> ErrorTable();

// Text of the first row with `code`, or "Error number <code> occurred" when no
// row has it; prefixed with "<prefix>: " when prefix is not empty.
std::string ErrorText(const std::string& prefix, int32_t code);
