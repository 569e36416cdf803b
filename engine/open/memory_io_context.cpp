#include "engine/open/memory_io_context.h"

#include <strings.h>

#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"

namespace {

constexpr int kIOBufferSize = 32768;
constexpr int kReadAccess = 1;  // the open flags of a read-only connection

}  // namespace

TMemoryConnection* MemoryConnectionOf(void* connection) {
  return connection ? static_cast<TMemoryURLContext*>(connection)->PrivData : nullptr;
}

bool MemoryConnectionInterrupted(void* connection) {
  if (!connection) return false;
  const AVIOInterruptCB* interrupt = static_cast<TMemoryURLContext*>(connection)->InterruptCallback;
  return interrupt && interrupt->callback && interrupt->callback(interrupt->opaque) != 0;
}

bool IsMemoryURL(const std::string& url) {
  constexpr const char kScheme[] = "memory:";
  return url.size() >= sizeof(kScheme) - 1 && strncasecmp(url.c_str(), kScheme, sizeof(kScheme) - 1) == 0;
}

TMemoryInput::~TMemoryInput() {
  if (io_) {
    // The library may have replaced the buffer; free the one it holds now.
    slot::av_freep(&io_->buffer);
    slot::avio_context_free(&io_);
  }
  // A close never waits for an interrupt: the format context is gone.
  url_context_.InterruptCallback = nullptr;
  if (connected_) callbacks_.close(&url_context_);
}

int TMemoryInput::ReadPacket(void* opaque, uint8_t* buffer, int size) {
  auto* input = static_cast<TMemoryInput*>(opaque);
  const int result = input->callbacks_.read(&input->url_context_, buffer, size);
  // The I/O context wants the end of the data as AVERROR_EOF, not 0.
  return result == 0 && size > 0 ? AVERROR_EOF : result;
}

int64_t TMemoryInput::SeekPacket(void* opaque, int64_t offset, int whence) {
  auto* input = static_cast<TMemoryInput*>(opaque);
  // The size was asked once at the open. Asking again would move the
  // stream's position back and forth on whichever thread asks (the player's
  // media information asks from the application's thread while the read
  // thread reads).
  if (whence & AVSEEK_SIZE) return input->size_;
  return input->callbacks_.seek(&input->url_context_, offset, whence);
}

int OpenMemoryInput(const std::string& url, const AVIOInterruptCB* interrupt,
                    std::unique_ptr<TMemoryInput>& input) {
  input.reset();
  std::unique_ptr<TMemoryInput> opening(new TMemoryInput());
  opening->callbacks_ = CurrentMemoryProtocolCallbacks();
  if (!opening->callbacks_.Registered()) return AVERROR(ENOSYS);
  opening->url_context_.PrivData = &opening->record_;
  opening->url_context_.InterruptCallback = interrupt;

  const int result = opening->callbacks_.open(&opening->url_context_, url.c_str(), kReadAccess);
  if (result < 0) return result;
  opening->connected_ = true;

  auto* buffer = static_cast<unsigned char*>(slot::av_malloc(kIOBufferSize));
  if (!buffer) return AVERROR(ENOMEM);
  opening->io_ = slot::avio_alloc_context(buffer, kIOBufferSize, 0, opening.get(),
                                          &TMemoryInput::ReadPacket, nullptr,
                                          &TMemoryInput::SeekPacket);
  if (!opening->io_) {
    slot::av_free(buffer);
    return AVERROR(ENOMEM);
  }
  // A stream that answers a size request answers seeks.
  opening->size_ = opening->callbacks_.seek(&opening->url_context_, 0, AVSEEK_SIZE);
  opening->io_->seekable = opening->size_ >= 0 ? AVIO_SEEKABLE_NORMAL : 0;
  input = std::move(opening);
  return 0;
}

void CloseFormatInput(AVFormatContext** ic) {
  if (!ic || !*ic) return;
  AVIOContext* pb = (*ic)->pb;
  TMemoryInput* input = nullptr;
  if (pb && ((*ic)->flags & AVFMT_FLAG_CUSTOM_IO) && pb->read_packet == &TMemoryInput::ReadPacket)
    input = static_cast<TMemoryInput*>(pb->opaque);
  // The interrupt callback lives in the format context.
  if (input) input->url_context_.InterruptCallback = nullptr;
  slot::avformat_close_input(ic);
  delete input;
}
