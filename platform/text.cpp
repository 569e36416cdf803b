/*
 * Folds case byte by byte on copies, so "Mkv" matches "MKV".
 */
#include "platform/text.h"

#include <cctype>

std::string UpperCaseAscii(std::string text) {
  // toupper is undefined for negative char values, hence the unsigned cast.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool SameTextAscii(const std::string& a, const std::string& b) {
  return UpperCaseAscii(a) == UpperCaseAscii(b);
}
