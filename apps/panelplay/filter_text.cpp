#include "apps/panelplay/filter_text.h"

#include <clocale>
#include <cstdio>

namespace {

// snprintf in the C locale's number format whatever the process locale is.
template <class... Args>
std::string CFormat(const char* format, Args... args) {
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  std::string out = text;
  // A process locale with another decimal point (set behind our back by a
  // library) must not leak into filter descriptions.
  const lconv* conventions = std::localeconv();
  if (conventions && conventions->decimal_point && conventions->decimal_point[0] != '.' &&
      conventions->decimal_point[0] != '\0')
    for (char& c : out)
      if (c == conventions->decimal_point[0]) c = '.';
  return out;
}

}  // namespace

std::string SingleText(float value) { return CFormat("%.15g", static_cast<double>(value)); }

std::string HueFilterDescription(float brightness, float saturation, float hue) {
  return CFormat("hue=b=%.2f:s=%.2f:H=%.2f", static_cast<double>(brightness),
                 static_cast<double>(saturation), static_cast<double>(hue));
}

std::string EscapeFilterPath(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '\\')
      out += '/';
    else if (c == ':')
      out += "\\\\:";
    else
      out += c;
  }
  return out;
}

std::string WatermarkFilters(const std::string& escapedPath, const std::string& videoFilters) {
  std::string filters = videoFilters;
  if (!filters.empty()) filters += " [main]; [main] ";
  return "movie=" + escapedPath + " [watermark]; [in] " + filters +
         " [watermark] overlay=main_w-overlay_w-10:10 [out]";
}
