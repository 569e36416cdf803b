// version.h alone: the release number of the headers, of the library the
// program runs with, of the CMake project and of the shared library's SONAME
// agree, and MediaSuiteVersion comes from the shared library.

#include "mediasuite/version.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

TEST(VersionApi, HeadersLibraryPackageAndSonameAgree) {
  EXPECT_STREQ(MediaSuiteVersion(), MEDIASUITE_VERSION_STRING);
  EXPECT_STREQ(MEDIASUITE_VERSION_STRING, SUITE_PROJECT_VERSION);
  EXPECT_EQ(std::to_string(MEDIASUITE_VERSION_MAJOR) + "." +
                std::to_string(MEDIASUITE_VERSION_MINOR) + "." +
                std::to_string(MEDIASUITE_VERSION_PATCH),
            MEDIASUITE_VERSION_STRING);
  static_assert(MEDIASUITE_VERSION == MEDIASUITE_VERSION_MAJOR * 10000 +
                                          MEDIASUITE_VERSION_MINOR * 100 +
                                          MEDIASUITE_VERSION_PATCH);
  // The SONAME carries the major number.
  EXPECT_EQ(std::string(SUITE_SONAME),
            "libmediasuite.so." + std::to_string(MEDIASUITE_VERSION_MAJOR));
}

TEST(VersionApi, TheProgramRunsWithTheSharedLibrary) {
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&MediaSuiteVersion), &info), 0);
  ASSERT_NE(info.dli_fname, nullptr);
  EXPECT_NE(std::string(info.dli_fname).find("/libmediasuite.so"), std::string::npos)
      << info.dli_fname;
}
