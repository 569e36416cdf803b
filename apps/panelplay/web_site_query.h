#pragma once
// The query the "Web Site" button appends to the documentation address, and
// the address as it is opened. Pure functions.

#include <string>

// "/?from=exe_" + the program's file name without folder and extension,
// every "[" and "]" removed and every blank replaced by "_".
std::string WebSiteQuery(const std::string& programFile);

// The address as the button opens it: lower-cased when it is a web address
// (http, https); a file address keeps its case, because file names are
// case-sensitive here.
std::string AddressToOpen(const std::string& address);
