/*
 * Checks FileSizeOf against real files in a scratch folder, and AppPath against the folder this
 * test program runs from.
 */
#include "platform/app_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(FileSizeOf, SizeOrMinusOne) {
  // The process id keeps runs that overlap from deleting each other's files.
  const fs::path dir = fs::path(TEST_BINARY_DIR) / ("file_size_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "five.bin";
  std::ofstream(file, std::ios::binary) << "12345";
  const fs::path empty = dir / "empty.bin";
  std::ofstream(empty, std::ios::binary).flush();

  struct Case {
    fs::path path;
    int64_t expected;
  };
  // An empty file gives 0, so -1 stays distinct; a folder counts as having no size.
  const Case cases[] = {
      {file, 5},
      {empty, 0},
      {dir / "missing.bin", -1},
      {dir, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(FileSizeOf(c.path.string()), c.expected);
  }
  fs::remove_all(dir);
}

TEST(AppPath, FolderOfThisProgramWithTrailingSlash) {
  const std::string path = AppPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), '/');
  // This needs the test program to be built under the name platform_tests.
  EXPECT_TRUE(fs::exists(path + "platform_tests"));
  EXPECT_TRUE(fs::path(path).is_absolute());
}

}  // namespace
