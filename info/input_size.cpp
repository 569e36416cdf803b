/*
 * Takes an input's size from its I/O context and, when that yields 0, from the file its URL names.
 */
#include "info/input_size.h"

#include "binding/av_format_slots.h"
#include "platform/app_files.h"
#include "ffhelpers/library_string.h"

int64_t InputSizeOf(const AVFormatContext* ctx) {
  int64_t size = 0;
  if (!(ctx->iformat->flags & AVFMT_NOFILE)) {
    size = slot::avio_size(ctx->pb);
    if (size < 0) size = 0;
  }
  if (size == 0) {
    const int64_t fileSize = FileSizeOf(FromLibraryString(ctx->url));
    if (fileSize >= 0) size = fileSize;
  }
  return size;
}
