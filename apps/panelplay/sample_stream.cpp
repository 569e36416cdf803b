#include "apps/panelplay/sample_stream.h"

#include "mediasuite/memory_access.h"
#include "mediasuite/base.h"

std::unique_ptr<TStream> OpenSampleStream(const std::string& file) {
  const int64_t size = FileSizeOf(file);
  if (size <= 0) return nullptr;
  if (size < kInMemoryLimit) {
    auto stream = std::make_unique<TMemoryStream>();
    if (!stream->LoadFromFile(file)) return nullptr;
    return stream;
  }
  auto stream = std::make_unique<TFileStream>(file, TFileStream::fmOpenRead);
  if (!stream->IsOpen()) return nullptr;
  return stream;
}
