#pragma once
// The video state's file-name field: a fixed array of UTF-16 code units.
//
// Names arrive and leave as UTF-8 (the suite's and the libraries' text form).
// Bytes that are not valid UTF-8 (a Linux file name may hold any bytes) are
// kept as the lone low surrogates U+DC80..U+DCFF, so every name comes back
// byte for byte. Pure functions; any thread.

#include <cstddef>
#include <string>

// Writes name into field (capacity units): the code units, then a zero unit
// when there is room. False, leaving the field untouched, when the name does
// not fit in capacity units.
bool StoreFileName(char16_t* field, std::size_t capacity, const std::string& name);

// The UTF-8 name of a field, read up to its first zero unit or capacity units.
std::string LoadFileName(const char16_t* field, std::size_t capacity);
