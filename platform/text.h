#pragma once
// Small text helpers shared by every subsystem.

#include <string>

// Upper-cases ASCII letters; other bytes stay as they are.
std::string UpperCaseAscii(std::string text);
// Case-insensitive comparison of ASCII letters.
bool SameTextAscii(const std::string& a, const std::string& b);
