// Parsing of memory URLs: handle and private data.

#include <gtest/gtest.h>

#include "memio/memory_url.h"

TEST(MemoryURLTest, SplitsHandleAndPrivateData) {
  struct Case {
    const char* url;
    bool valid;
    int64_t handle;
    const char* privateData;
  } cases[] = {
      {"memory:12:private data", true, 12, "private data"},
      {"memory:12", true, 12, ""},                       // nothing after the handle
      {"memory:12:", true, 12, ""},
      {"memory:7:a:b::c:", true, 7, "a:b::c:"},          // later colons belong to the data
      {"  memory:7:x y  \r\n", true, 7, "x y"},          // trimmed at both ends
      {"memory:7: lead", true, 7, " lead"},              // but not after the second colon
      {"MEMORY:3:x", true, 3, "x"},
      {"memory:0:x", true, 0, "x"},                      // a number; the open refuses it
      {"memory:abc:x", false, 0, "x"},
      {"memory:12abc:x", false, 0, "x"},
      {"memory::x", false, 0, "x"},
      {"memory:", false, 0, ""},
      {"memory:-4:x", true, -4, "x"},
      {"memory:99999999999999999999:x", false, 0, "x"},  // out of range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const TMemoryURL parsed = ParseMemoryURL(c.url);
    EXPECT_EQ(parsed.HandleValid, c.valid);
    EXPECT_EQ(parsed.Handle, c.handle);
    EXPECT_EQ(parsed.PrivateData, c.privateData);
  }
}
