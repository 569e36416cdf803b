/*
 * Checks the text FormatByteSize returns, first against a table of sizes and exact strings, then
 * under a German numeric locale. The second test changes process-wide state, LC_NUMERIC and
 * LOCPATH, so it collects its strings first and returns the process to the "C" numeric locale
 * before comparing them.
 */
#include "platform/byte_size.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(FormatByteSize, UnitsAboveEachPowerOf1024) {
  struct Case {
    int64_t size;
    const char* expected;
  };
  // A unit starts strictly above its power of 1024: 1024 stays in bytes, while 1025 / 1024 gives
  // 1.00 KB. GB is the largest unit, so 5 << 40 becomes 5120.00 GB, and negative sizes stay in
  // bytes.
  const Case cases[] = {
      {0, "0 Byte"},
      {1024, "1024 Byte"},
      {1025, "1.00 KB"},
      {1536, "1.50 KB"},
      {1048576, "1024.00 KB"},
      {1048577, "1.00 MB"},
      {1073741824, "1024.00 MB"},
      {1073741825, "1.00 GB"},
      {int64_t{5} << 40, "5120.00 GB"},
      {-1, "-1 Byte"},
      {-5000000, "-5000000 Byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(FormatByteSize(c.size), c.expected);
  }
}

// A German numeric locale, compiled into the build folder, gives a comma.
TEST(FormatByteSize, UsesTheLocaleDecimalSeparator) {
  namespace fs = std::filesystem;
  const fs::path locales = fs::path(TEST_BINARY_DIR) / "util_locales";
  const fs::path german = locales / "de_DE.UTF-8";
  if (!fs::exists(german / "LC_NUMERIC")) {
    fs::create_directories(locales);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + german.string() + "' >/dev/null 2>&1";
    // localedef can exit non-zero for mere warnings, so the test is skipped only if the locale
    // file is missing too.
    if (std::system(command.c_str()) != 0 && !fs::exists(german / "LC_NUMERIC"))
      GTEST_SKIP() << "cannot build the de_DE locale";
  }
  ::setenv("LOCPATH", locales.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  const std::string kilo = FormatByteSize(1536);
  // 3 << 29 is 1.5 times 2^30, hence 1.5 GB.
  const std::string giga = FormatByteSize(int64_t{3} << 29);
  std::setlocale(LC_NUMERIC, "C");
  ::unsetenv("LOCPATH");
  EXPECT_EQ(kilo, "1,50 KB");
  EXPECT_EQ(giga, "1,50 GB");
}

}  // namespace
