// base.h alone: the program's folder and file sizes.

#include "mediasuite/base.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

TEST(ProgramFilesApi, FolderAndSizes) {
  const std::string folder = AppPath();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_GT(FileSizeOf(folder + "public_api_tests"), 0);
  EXPECT_EQ(FileSizeOf(folder), -1);  // a folder
  EXPECT_EQ(FileSizeOf(folder + "no such file"), -1);
}
