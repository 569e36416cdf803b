// The text report of the media information component, on generated inputs.
// The codec descriptions come from the codec library; the lines around them
// are the component's own and are checked exactly.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "binding/av_util_slots.h"
#include "info/ff_decoder.h"
#include "tests/info/info_media.h"
#include "platform/byte_size.h"

using ::testing::AllOf;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::Matcher;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using Lines = std::vector<std::string>;

// The report split at its CR LF line ends; every line must have one.
Lines ReportLines(TFFDecoder& decoder) {
  const std::string report = decoder.FileInfo();
  Lines lines;
  size_t start = 0;
  for (size_t end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(report.substr(start, end - start));
  EXPECT_EQ(start, report.size()) << "text after the last CR LF";
  return lines;
}

Lines ReportOf(AVFormatContext* ctx) {
  TFFDecoder decoder;
  decoder.AttachFormatContext(ctx);
  return ReportLines(decoder);
}

using ReportTest = InfoLibrariesTest;

TEST_F(ReportTest, ContainerMetadataChaptersAndStreams) {
  const std::string path = StreamsMkv();
  TOpenedInput input(path);
  ASSERT_NE(input.get(), nullptr);
  const std::vector<Matcher<std::string>> expected = {
      Eq("File Name: " + path),
      Eq("Format Name: matroska,webm"),
      Eq("Format Long Name: Matroska / WebM"),
      Eq("File Size: " + FormatByteSize(std::filesystem::file_size(path))),
      Eq("Metadata:"),
      Eq("  title           : Chaptered"),
      Eq("  COMMENT         : first"),
      Eq("                  : second third"),
      Eq("                  : "),
      StartsWith("  ENCODER         : Lavf"),
      MatchesRegex("Duration: 00:00:01\\.[0-9]{3}, start: 0\\.000000, bitrate: [0-9]+ kb/s"),
      Eq("Chapter #0: start 0.000000, end 0.500000"),
      Eq("  Metadata:"),
      Eq("    title           : Intro"),
      Eq("Chapter #1: start 0.500000, end 1.000000"),
      Eq("  Metadata:"),
      Eq("    title           : Outro"),
      AllOf(StartsWith("  Stream #0, 1/1000: Audio: mp2, 44100 Hz, mono"),
            EndsWith(" (default) (forced), start: 0.000000")),
      Eq("  Metadata:"),
      StartsWith("    ENCODER         : Lavc"),
      StartsWith("    DURATION        : 00:00:01."),
      AllOf(StartsWith("  Stream #1, 1/1000: Video: mpeg4"),
            MatchesRegex(".*, 25 fps, 25 tbr, 1k tbn, start: 0\\.[0-9]{6}")),
      Eq("  Metadata:"),
      StartsWith("    ENCODER         : Lavc"),
      StartsWith("    DURATION        : 00:00:01."),
      AllOf(StartsWith("  Stream #2, 1/1000: Audio: mp2, 44100 Hz, mono"),
            EndsWith(" kb/s, start: 0.000000")),
      Eq("  Metadata:"),
      StartsWith("    ENCODER         : Lavc"),
      StartsWith("    DURATION        : 00:00:01."),
      AllOf(StartsWith("  Stream #3, 1/1000: Subtitle: subrip"),
            MatchesRegex(".*, start: 0\\.000000, duration: 00:00:01\\.[0-9]{3}")),
      Eq("  Metadata:"),
      StartsWith("    ENCODER         : Lavc"),
      StartsWith("    DURATION        : 00:00:00."),
  };
  EXPECT_THAT(ReportOf(input.get()), ElementsAreArray(expected));
}

// Stream 0 is in both programs and printed under each; stream 3 is in none
// and follows "No Program", although the programs list as many entries as
// there are streams. Stream 1 has only a "language" entry: it shows after the
// stream number and no metadata block follows.
TEST_F(ReportTest, ProgramsWithASharedStreamAndAStreamInNone) {
  const std::string path = ProgramsTs();
  TOpenedInput input(path);
  ASSERT_NE(input.get(), nullptr);
  const Matcher<std::string> video =
      AllOf(StartsWith("  Stream #0[0x100], 1/90000: Video: mpeg2video"),
            MatchesRegex(".*, 25 fps, 25 tbr, 90k tbn, start: 1\\.[0-9]{6}, "
                         "duration: 00:00:01\\.[0-9]{3}"));
  const std::vector<Matcher<std::string>> expected = {
      Eq("File Name: " + path),
      Eq("Format Name: mpegts"),
      Eq("Format Long Name: MPEG-TS (MPEG-2 Transport Stream)"),
      Eq("File Size: " + FormatByteSize(std::filesystem::file_size(path))),
      MatchesRegex("Duration: 00:00:01\\.[0-9]{3}, start: 1\\.[0-9]{6}, bitrate: [0-9]+ kb/s"),
      Eq("Program 1 "),
      Eq("  Metadata:"),
      Eq("    service_name    : One"),
      Eq("    service_provider: FFmpeg"),
      video,
      StartsWith("  Stream #1[0x101](eng), 1/90000: Audio: mp2"),
      Eq("Program 2 "),
      Eq("  Metadata:"),
      Eq("    service_name    : Two"),
      Eq("    service_provider: FFmpeg"),
      video,
      StartsWith("  Stream #2[0x102], 1/90000: Audio: mp2"),
      Eq("No Program"),
      StartsWith("  Stream #3[0x103], 1/90000: Audio: mp2"),
  };
  EXPECT_THAT(ReportOf(input.get()), ElementsAreArray(expected));
}

// Fields the generated files cannot carry are set on the opened context.
TEST_F(ReportTest, MissingStartAndBitRateDispositionsAndStreamAspectRatio) {
  TOpenedInput input(StreamsMkv());
  AVFormatContext* ctx = input.get();
  ASSERT_NE(ctx, nullptr);
  ctx->start_time = AV_NOPTS_VALUE;
  ctx->bit_rate = 0;
  AVStream* audio = ctx->streams[0];
  audio->disposition = 0x3FF | 0x400 | 0x10000;  // every known flag, and unknown ones
  audio->start_time = AV_NOPTS_VALUE;
  AVStream* video = ctx->streams[1];
  video->sample_aspect_ratio = AVRational{2, 1};  // the parameters say 1:1
  ASSERT_GE(slot::av_opt_set(ctx, "dump_separator", " | ", 0), 0);

  const Lines lines = ReportOf(ctx);
  EXPECT_THAT(lines, testing::Contains(MatchesRegex("Duration: 00:00:01\\.[0-9]{3}, bitrate: N/A")));
  ASSERT_GE(lines.size(), 26u);
  EXPECT_THAT(lines[17], AllOf(StartsWith("  Stream #0, 1/1000: Audio: mp2 | 44100 Hz"),
                               EndsWith(" kb/s (default) (dub) (original) (comment) (lyrics) "
                                        "(karaoke) (forced) (hearing impaired) "
                                        "(visual impaired) (clean effects)")));
  EXPECT_THAT(lines[21], AllOf(StartsWith("  Stream #1, 1/1000: Video: mpeg4"),
                               HasSubstr("64x48 [SAR 1:1 DAR 4:3], SAR 2:1 DAR 8:3 | 25 fps | "
                                         "25 tbr | 1k tbn, start: ")));
  EXPECT_THAT(lines[25], AllOf(StartsWith("  Stream #2, 1/1000: Audio: mp2 | "),
                               Not(HasSubstr("fps")), Not(HasSubstr("tbn"))));
}

// An input read from a pipe has no size the library can tell, and its name
// is no file: the size shows as 0 bytes.
TEST_F(ReportTest, UnknownSizeOfAPipeShowsZeroBytes) {
  std::ifstream file(TinyTs(), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  ASSERT_FALSE(bytes.empty());
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The whole file fits into the pipe's buffer.
  ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fds[1]);
  const std::string url = "pipe:" + std::to_string(fds[0]);
  {
    TOpenedInput input(url);
    ASSERT_NE(input.get(), nullptr);
    TFFDecoder decoder;
    decoder.AttachFormatContext(input.get());
    EXPECT_EQ(decoder.FileSize(), 0);
    const Lines lines = ReportLines(decoder);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "File Name: " + url);
    EXPECT_EQ(lines[3], "File Size: 0 Byte");
  }
  ::close(fds[0]);
}

}  // namespace
