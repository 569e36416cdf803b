#include "ffhelpers/library_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(LibraryString, CopiesIntoTheSharedBuffer) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::string fits(kLibraryStringBufferSize - 1, 'a');
  const std::string euro = "\xE2\x82\xAC";  // three bytes in UTF-8
  const Case cases[] = {
      {"", ""},
      {"movie.mp4", "movie.mp4"},
      {"/tmp/Fran\xC3\xA7ois/frame%03d.png", "/tmp/Fran\xC3\xA7ois/frame%03d.png"},
      {fits, fits},
      {fits + "b", fits},
      // A character that would straddle the end is left out whole.
      {std::string(kLibraryStringBufferSize - 2, 'a') + euro,
       std::string(kLibraryStringBufferSize - 2, 'a')},
      {std::string(kLibraryStringBufferSize - 4, 'a') + euro + "z",
       std::string(kLibraryStringBufferSize - 4, 'a') + euro},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    EXPECT_EQ(std::string(ToLibraryString(c.text)), c.expected);
  }
}

// A long text leaves the terminator in place, and a short text after a long
// one leaves no tail of it behind.
TEST(LibraryString, NeverWritesPastTheBuffer) {
  const char* buffer = ToLibraryString(std::string(3 * kLibraryStringBufferSize, 'x'));
  EXPECT_EQ(std::strlen(buffer), kLibraryStringBufferSize - 1);
  EXPECT_EQ(buffer[kLibraryStringBufferSize - 1], '\0');
  const char* again = ToLibraryString("short");
  EXPECT_EQ(again, buffer);
  EXPECT_STREQ(again, "short");
  for (std::size_t i = 5; i < kLibraryStringBufferSize; ++i) ASSERT_EQ(again[i], '\0') << i;
}

TEST(LibraryString, FromLibraryString) {
  EXPECT_EQ(FromLibraryString(nullptr), "");
  EXPECT_EQ(FromLibraryString(""), "");
  EXPECT_EQ(FromLibraryString("caf\xC3\xA9.png"), "caf\xC3\xA9.png");
}

}  // namespace
