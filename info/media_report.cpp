/*
 * Builds the text report of an opened input by appending finished lines to one vector.
 * MediaReportLines fixes the order: container lines, metadata, duration, chapters, programs, then
 * the streams outside the programs. One flag per stream carries the result of AppendPrograms back
 * to it, so a stream shown under a program is not repeated at the end. A stream block gets its
 * codec text from a temporary codec context that DescribeCodec makes and frees.
 */
#include "info/media_report.h"

#include <cstdarg>
#include <cstdio>

#include "binding/av_codec_slots.h"
#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"
#include "info/input_size.h"
#include "info/metadata_block.h"
#include "info/report_format.h"
#include "platform/byte_size.h"
#include "ffhelpers/library_string.h"
#include "ffhelpers/time_format.h"

namespace {

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats in two passes, one to measure and one to write, so a line has no fixed length limit. A
// negative length, vsnprintf's error result, gives an empty string.
std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up its va_list, so it gets a copy and args stays fresh for the writing
  // pass.
  va_list sizing;
  va_copy(sizing, args);
  const int length = std::vsnprintf(nullptr, 0, format, sizing);
  va_end(sizing);
  std::string text(length > 0 ? length : 0, '\0');
  // The limit counts the terminator, which lands on the string's own closing null: 6 characters
  // are written with a limit of 7.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

// Keeps a null pointer away from "%s", where it would be undefined behaviour.
const char* TextOrEmpty(const char* text) { return text ? text : ""; }

// Disposition flags in bit order, with their report texts.
struct TDispositionText {
  int Flag;
  const char* Text;
};
constexpr TDispositionText kDispositionTexts[] = {
    {AV_DISPOSITION_DEFAULT, " (default)"},
    {AV_DISPOSITION_DUB, " (dub)"},
    {AV_DISPOSITION_ORIGINAL, " (original)"},
    {AV_DISPOSITION_COMMENT, " (comment)"},
    {AV_DISPOSITION_LYRICS, " (lyrics)"},
    {AV_DISPOSITION_KARAOKE, " (karaoke)"},
    {AV_DISPOSITION_FORCED, " (forced)"},
    {AV_DISPOSITION_HEARING_IMPAIRED, " (hearing impaired)"},
    {AV_DISPOSITION_VISUAL_IMPAIRED, " (visual impaired)"},
    {AV_DISPOSITION_CLEAN_EFFECTS, " (clean effects)"},
};

// Both parts must be set. The inverse of an unknown rate 0/1 is 1/0, which av_q2d would turn into
// a division by zero.
bool NonZero(AVRational q) { return q.num != 0 && q.den != 0; }

// The library's description of the stream's codec, or false when no codec
// context could be made for it. In this library version a stream's own codec
// context is internal to the format library, so the context made here keeps
// its defaults for the fields that the stream parameters do not carry
// (properties, codec, qmin, qmax, coded size) and for its time base, which
// stays 0/1: the "tbc" rate never shows.
bool DescribeCodec(const AVFormatContext* ctx, const AVStream* st, std::string& description,
                   AVRational& codecTimeBase) {
  // Owned by this function: each way out below frees it, and the results are copied out before
  // that.
  AVCodecContext* avctx = slot::avcodec_alloc_context3(nullptr);
  if (!avctx) return false;
  if (slot::avcodec_parameters_to_context(avctx, st->codecpar) < 0) {
    slot::avcodec_free_context(&avctx);
    return false;
  }
  // Has to precede avcodec_string, which puts this separator between parts of the description.
  if (ctx->dump_separator)
    slot::av_opt_set(avctx, "dump_separator", reinterpret_cast<const char*>(ctx->dump_separator),
                     0);
  // avcodec_string cuts a longer description to fit, terminator included.
  char buffer[256] = {};
  slot::avcodec_string(buffer, sizeof buffer, avctx, 0);
  description = buffer;
  codecTimeBase = avctx->time_base;
  slot::avcodec_free_context(&avctx);
  return true;
}

std::string DurationLine(const AVFormatContext* ctx) {
  std::string line = "Duration: " + FormatTimestamp(ctx->duration);
  // The context's times count in microseconds: a start_time of 1429089 shows as 1.429089.
  if (ctx->start_time != AV_NOPTS_VALUE)
    line += ", start: " + FormatSeconds(ctx->start_time, AVRational{1, AV_TIME_BASE});
  line += ", bitrate: ";
  // Integer division drops the remainder: 1411200 bit/s shows as 1411 kb/s, and 999 bit/s as 0
  // kb/s.
  if (ctx->bit_rate > 0)
    line += Printf("%lld kb/s", static_cast<long long>(ctx->bit_rate / 1000));
  else
    line += "N/A";
  return line;
}

void AppendChapters(std::vector<std::string>& lines, const AVFormatContext* ctx) {
  for (unsigned i = 0; i < ctx->nb_chapters; ++i) {
    const AVChapter* chapter = ctx->chapters[i];
    // Seconds per tick: with a time base of 1/1000, a start of 90500 shows as 90.500000.
    const double unit =
        static_cast<double>(chapter->time_base.num) / static_cast<double>(chapter->time_base.den);
    lines.push_back(Printf("Chapter #%d: ", static_cast<int>(i)) +
                    Printf("start %.6f, ", static_cast<double>(chapter->start) * unit) +
                    Printf("end %.6f", static_cast<double>(chapter->end) * unit));
    AppendMetadataBlock(lines, chapter->metadata, "  ");
  }
}

// The programs with their streams; marks in `listed` every stream a program
// lists.
void AppendPrograms(std::vector<std::string>& lines, const AVFormatContext* ctx,
                    std::vector<bool>& listed) {
  for (unsigned p = 0; p < ctx->nb_programs; ++p) {
    const AVProgram* program = ctx->programs[p];
    const AVDictionaryEntry* name = slot::av_dict_get(program->metadata, "name", nullptr, 0);
    lines.push_back(Printf("Program %d %s", program->id, name ? TextOrEmpty(name->value) : ""));
    AppendMetadataBlock(lines, program->metadata, "  ");
    for (unsigned k = 0; k < program->nb_stream_indexes; ++k) {
      const unsigned index = program->stream_index[k];
      // A stream that two programs share is printed under both, since the flags are not consulted
      // here.
      AppendStreamBlock(lines, ctx, index);
      // Set even when the block came out empty, so the final pass does not try that stream again.
      // The index must be below nb_streams, the size of the vector.
      listed[index] = true;
    }
  }
}

}  // namespace

void AppendStreamBlock(std::vector<std::string>& lines, const AVFormatContext* ctx,
                       unsigned index) {
  const AVStream* st = ctx->streams[index];
  std::string description;
  AVRational codecTimeBase{0, 1};
  // Leaving before the first push_back means metadata cannot appear without its stream line.
  if (!DescribeCodec(ctx, st, description, codecTimeBase)) return;

  std::string line = Printf("  Stream #%d", static_cast<int>(index));
  if (ctx->iformat->flags & AVFMT_SHOW_IDS) line += Printf("[0x%x]", st->id);
  // AppendMetadataBlock skips the language entry, so for a stream this is where it shows.
  if (const AVDictionaryEntry* language = slot::av_dict_get(st->metadata, "language", nullptr, 0))
    line += Printf("(%s)", TextOrEmpty(language->value));
  line += Printf(", %d/%d", st->time_base.num, st->time_base.den);
  line += ": " + description;

  const AVRational sar = st->sample_aspect_ratio;
  // Only a stream ratio that is set and differs from the codec parameters' ratio is added.
  if (sar.num != 0 && av_cmp_q(sar, st->codecpar->sample_aspect_ratio) != 0) {
    AVRational dar{0, 1};
    // Display ratio is width * SAR over height * SAR denominator: 720x576 with SAR 16:15 gives
    // 11520:8640, reduced to 4:3. The 64-bit products keep large pictures from overflowing int.
    slot::av_reduce(&dar.num, &dar.den, int64_t{st->codecpar->width} * sar.num,
                    int64_t{st->codecpar->height} * sar.den, 1024 * 1024);
    line += Printf(", SAR %d:%d DAR %d:%d", sar.num, sar.den, dar.num, dar.den);
  }

  if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
    const char* separator =
        ctx->dump_separator ? reinterpret_cast<const char*>(ctx->dump_separator) : "";
    // Time bases are inverted to become rates: 1/90000 turns into 90000 per second, printed as
    // "90k tbn".
    const struct {
      AVRational Rate;
      const char* Unit;
    } rates[] = {
        {st->avg_frame_rate, "fps"},
        {st->r_frame_rate, "tbr"},
        {av_inv_q(st->time_base), "tbn"},
        {av_inv_q(codecTimeBase), "tbc"},
    };
    for (const auto& rate : rates)
      if (NonZero(rate.Rate)) line += separator + FormatRate(av_q2d(rate.Rate), rate.Unit);
  }

  // Flags combine, so a stream that is both default and forced gets " (default) (forced)".
  for (const TDispositionText& disposition : kDispositionTexts)
    if (st->disposition & disposition.Flag) line += disposition.Text;

  // Stream times count in the stream's own time base: 126000 at 1/90000 shows as 1.400000.
  if (st->start_time != AV_NOPTS_VALUE)
    line += ", start: " + FormatSeconds(st->start_time, st->time_base);
  if (st->duration != AV_NOPTS_VALUE)
    line += ", duration: " + FormatStreamTime(st->time_base, st->duration);

  lines.push_back(std::move(line));
  AppendMetadataBlock(lines, st->metadata, "  ");
}

std::vector<std::string> MediaReportLines(const AVFormatContext* ctx) {
  std::vector<std::string> lines;
  lines.push_back("File Name: " + FromLibraryString(ctx->url));
  lines.push_back(Printf("Format Name: %s", TextOrEmpty(ctx->iformat->name)));
  if (ctx->iformat->long_name && *ctx->iformat->long_name)
    lines.push_back(Printf("Format Long Name: %s", ctx->iformat->long_name));
  lines.push_back("File Size: " + FormatByteSize(InputSizeOf(ctx)));
  AppendMetadataBlock(lines, ctx->metadata, "");
  lines.push_back(DurationLine(ctx));
  AppendChapters(lines, ctx);

  // All flags start false, so an input without programs has every stream handled by the last loop.
  std::vector<bool> listed(ctx->nb_streams, false);
  if (ctx->nb_programs > 0) {
    AppendPrograms(lines, ctx, listed);
    // Any stream that no program lists follows under this heading.
    for (bool inProgram : listed)
      if (!inProgram) {
        lines.push_back("No Program");
        break;
      }
  }
  for (unsigned i = 0; i < ctx->nb_streams; ++i)
    if (!listed[i]) AppendStreamBlock(lines, ctx, i);
  return lines;
}
