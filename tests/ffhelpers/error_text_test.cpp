/*
 * Checks the mapping from library and system error codes to readable text, and the layout of the
 * table behind it. Lookup takes the first row with a matching code, so the order of rows decides
 * the text when codes repeat; one test goes through the lookup and the other pins rows at fixed
 * positions.
 */
#include "ffhelpers/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>

extern "C" {
#include <libavutil/error.h>
}

namespace {

TEST(ErrorText, LooksUpTheFirstMatchingRow) {
  struct Case {
    const char* prefix;
    int32_t code;
    const char* expected;
  };
  // A non-empty prefix is joined with ": ", an empty one adds nothing. The positive 5 finds no
  // row, since AVERROR turns errno values into negative codes, and falls back to the numbered
  // text. INT32_MIN has no positive counterpart in 32 bits, so it shows that the fallback prints
  // the code unchanged.
  const Case cases[] = {
      {"", -541478725, "End of file"},
      {"movie.mp4", 5, "movie.mp4: Error number 5 occurred"},
      {"", 0, "Error number 0 occurred"},
      {"", INT32_MIN, "Error number -2147483648 occurred"},
      // First and last rows of the table.
      {"", -10004, "Interrupted function call"},
      {"", AVERROR(EOWNERDEAD), "Owner died"},
      // This platform's errno values find the row that names them, also
      // where a row that only says "Unknown error" has the same number.
      {"", AVERROR(ETIMEDOUT), "Connection timed out"},
      {"", AVERROR(EADDRNOTAVAIL), "Cannot assign requested address"},
      {"", AVERROR(EPROTOTYPE), "Protocol wrong type for socket"},
      {"", AVERROR(ENAMETOOLONG), "File name too long"},
      {"", AVERROR(ENOTRECOVERABLE), "State not recoverable"},
      {"", -15, "Unknown error"},
      {"open", -2, "open: No such file or directory"},
      {"", -22, "Invalid argument / Invalid data found when processing input"},
      // The libraries' tag errors.
      {"", AVERROR_EOF, "End of file"},
      {"", AVERROR_INVALIDDATA, "Invalid data found when processing input"},
      {"", AVERROR_BSF_NOT_FOUND, "Bitstream filter not found"},
      {"", AVERROR_BUG2, "Internal bug, should not have happened"},
      {"", AVERROR_EXPERIMENTAL,
       "Requested feature is flagged experimental. Set strict_std_compliance if you really want "
       "to use it."},
      {"", AVERROR_INPUT_CHANGED,
       "Input changed between calls. Reconfiguration is required. (can be OR-ed with "
       "AVERROR_OUTPUT_CHANGED)"},
      {"", AVERROR_HTTP_NOT_FOUND, "HTTP or RTSP error: not found(404)"},
      {"", AVERROR_HTTP_SERVER_ERROR, "HTTP or RTSP error: server error(5xx)"},
      {"", -10112, "WSAEREFUSED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ErrorText(c.prefix, c.code), c.expected);
  }
}

TEST(ErrorText, TableKeepsItsOrderAndEnds) {
  const auto table = ErrorTable();
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table.front().Code, -10004);
  EXPECT_STREQ(table.front().Text, "Interrupted function call");
  EXPECT_EQ(table.back().Code, AVERROR(ENOTRECOVERABLE));
  EXPECT_STREQ(table.back().Text, "State not recoverable");
  // The tag errors sit together between the socket and the C runtime rows.
  EXPECT_EQ(table[62].Code, AVERROR_BSF_NOT_FOUND);
  // Rows 62 to 88 are 27 entries, and row 89 starts the next group. Adding or removing a row ahead
  // of them shifts these indexes, which then have to be updated here.
  EXPECT_EQ(table[88].Code, AVERROR_HTTP_SERVER_ERROR);
  EXPECT_EQ(table[89].Code, -2);
}

}  // namespace
