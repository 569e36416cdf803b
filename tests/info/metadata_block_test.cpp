// The metadata block of the media information report, on dictionaries made
// through the slots.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "binding/av_util_slots.h"
#include "info/metadata_block.h"
#include "tests/info/info_media.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

// Builds a real dictionary for each case, which is why the libraries must be loaded. One
// dictionary pointer is reused across the cases: BlockOf empties it before filling it, and
// TearDown frees the last one.
class MetadataBlockTest : public InfoLibrariesTest {
 protected:
  void TearDown() override { slot::av_dict_free(&dict_); }

  Lines BlockOf(const Entries& entries, const std::string& indent) {
    // Drops the previous case's entries and resets the pointer to null, from which av_dict_set
    // allocates a new dictionary.
    slot::av_dict_free(&dict_);
    for (const auto& [key, value] : entries)
      slot::av_dict_set(&dict_, key.c_str(), value.c_str(), 0);
    // A line already in the list shows that the block is appended and leaves earlier lines alone.
    Lines lines{"before"};
    AppendMetadataBlock(lines, dict_, indent);
    return lines;
  }

  AVDictionary* dict_ = nullptr;
};

// Keys are padded to 16 columns after the indent plus two blanks, and continuation lines have
// blanks in place of the key. The 255-byte limit starts anew after each line feed: 300 x's and the
// 257 bytes that follow are both cut to 255. A lone "language" entry produces no heading either.
TEST_F(MetadataBlockTest, EntriesAndValueBreaks) {
  const std::string x255(255, 'x');
  const struct {
    const char* Name;
    Entries Dict;
    const char* Indent;
    Lines Expected;
  } cases[] = {
      {"only language", {{"language", "eng"}}, "", {"before"}},
      {"language skipped among others",
       {{"title", "T"}, {"language", "eng"}, {"artist", "A"}},
       "  ",
       {"before", "  Metadata:", "    title           : T", "    artist          : A"}},
      {"line feed continues with a blank key",
       {{"comment", "first\nsecond"}},
       "",
       {"before", "Metadata:", "  comment         : first", "                  : second"}},
      {"final line feed leaves an empty continuation",
       {{"c", "x\n"}},
       "",
       {"before", "Metadata:", "  c               : x", "                  : "}},
      {"carriage return becomes a blank, CR LF both",
       {{"c", "a\rb\r\nc"}},
       "",
       {"before", "Metadata:", "  c               : a b ", "                  : c"}},
      {"backspace, vertical tab and form feed vanish",
       {{"c", "a\bb\vc\fd"}},
       "",
       {"before", "Metadata:", "  c               : abcd"}},
      {"each part is cut to 255 bytes",
       {{"c", std::string(300, 'x') + "\n" + std::string(256, 'y') + "z"}},
       "",
       {"before", "Metadata:", "  c               : " + x255,
        "                  : " + std::string(255, 'y')}},
      {"long key keeps its full length",
       {{"a_key_longer_than_16", "v"}},
       "",
       {"before", "Metadata:", "  a_key_longer_than_16: v"}},
      {"empty value", {{"c", ""}}, "  ", {"before", "  Metadata:", "    c               : "}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BlockOf(c.Dict, c.Indent), c.Expected) << c.Name;
}

// A null dictionary is accepted and adds nothing, not even the heading.
TEST_F(MetadataBlockTest, NoDictionaryNoBlock) {
  Lines lines;
  AppendMetadataBlock(lines, nullptr, "");
  EXPECT_TRUE(lines.empty());
}

}  // namespace
