/*
 * Builds the two strings for opening a web page, by plain text work without touching the file
 * system. "/opt/My App [x64].bin" becomes "/?from=exe_My_App_x64".
 */
#include "apps/panelplay/web_site_query.h"

#include <cctype>

std::string WebSiteQuery(const std::string& programFile) {
  std::string name = programFile;
  const size_t slash = name.find_last_of('/');
  // The folder goes first, so a dot in a folder name cannot be taken for the extension's.
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  std::string cleaned;
  for (char c : name) {
    if (c == '[' || c == ']') continue;
    cleaned += c == ' ' ? '_' : c;
  }
  return "/?from=exe_" + cleaned;
}

std::string AddressToOpen(const std::string& address) {
  std::string lower;
  for (char c : address) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool web = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
  return web ? lower : address;
}
