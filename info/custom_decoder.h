#pragma once
// TCustomDecoder: describes an input that someone else opened (the player):
// stream counts, the first stream of each kind, the input size and a text
// report of container, metadata, chapters, programs and streams.
//
// Threads: the owner attaches and detaches a context (AttachFormatContext,
// Close) on the thread that runs its open and release steps; the application
// reads the values and calls the queries and FileInfo, usually on the main
// thread. The information values and the context pointer are atomics, so a
// reader sees either the old or the new value. LastError is guarded by
// last_error_lock_. The queries and FileInfo read the attached context
// itself: the owner must not release its input while they run (the player
// detaches before it closes the input).
//
// Ownership: an attached context stays the caller's; the component never
// closes it (OwnsContext is false for it). The component owns its option
// holder.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ffhelpers/ff_options.h"
#include "platform/base_component.h"
#include "platform/export.h"
#include "platform/lock.h"

struct AVFormatContext;

// Raised by an opening component after the input is open and before its
// streams are probed, with the opened format context.
using TBeforeFindStreamInfoEvent =
    std::function<void(TFFBaseComponent* sender, AVFormatContext* formatContext)>;

class SUITE_API TCustomDecoder : public TFFBaseComponent {
 public:
  // Nothing attached: every information value is -1.
  TCustomDecoder();
  // Close (an attached context is only forgotten), then the option holder is
  // freed.
  ~TCustomDecoder() override;

  std::string ClassName() const override { return "TCustomDecoder"; }

  // Stored only; the component raises no event in this system.
  bool TriggerEventInMainThread() const { return trigger_in_main_.load(); }
  void SetTriggerEventInMainThread(bool value) { trigger_in_main_.store(value); }
  // Stored only; nothing raises it on this component (the player raises its
  // own event of this type).
  TBeforeFindStreamInfoEvent OnBeforeFindStreamInfo;

  // The attached context, or nullptr.
  AVFormatContext* FormatContext() const { return format_context_.load(); }
  // Whether Close must close the context itself; false for an attached one.
  bool OwnsContext() const { return owns_context_.load(); }
  // Text of the last message given to LogMessage (kept across detaching).
  std::string LastError() const;

  // Values computed when a context is attached, -1 while none is.
  int64_t FileSize() const { return file_size_.load(); }
  // @copydoc FileSize()
  int32_t StreamCount() const { return stream_count_.load(); }
  // @copydoc FileSize()
  int32_t ProgramCount() const { return program_count_.load(); }
  // @copydoc FileSize()
  int32_t AudioStreamCount() const { return audio_stream_count_.load(); }
  // @copydoc FileSize()
  int32_t VideoStreamCount() const { return video_stream_count_.load(); }
  // @copydoc FileSize()
  int32_t SubtitleStreamCount() const { return subtitle_stream_count_.load(); }
  // Index of the first stream of the kind; -1 when there is none.
  int32_t FirstAudioStream() const { return first_audio_stream_.load(); }
  // @copydoc FirstAudioStream()
  int32_t FirstVideoStream() const { return first_video_stream_.load(); }
  // @copydoc FirstAudioStream()
  int32_t FirstSubtitleStream() const { return first_subtitle_stream_.load(); }

  // The option dictionaries used when this component opens an input.
  TFFOptions& Options() { return *options_; }

  // Recomputes the information values from the attached context.
  virtual void UpdateInfo();
  // Attaches `ctx` (nullptr detaches). The same context again changes
  // nothing. Otherwise throws std::runtime_error("Library %s not loaded.")
  // while a decoder library is not loaded, leaving the state as it was;
  // then Close, remember ctx (not owned) and UpdateInfo.
  virtual void AttachFormatContext(AVFormatContext* ctx);
  // Forgets the context (closing it only when owned), then UpdateInfo.
  virtual void Close();

  // The report, each line followed by CR LF. Without a context: logs the
  // warning "file not loaded." and returns "".
  std::string FileInfo();
  // Whether stream `index` is of that media type. Without a context: warning
  // "file not loaded.", false. Index out of range: error
  // "stream index #<index> is invalid.", false.
  bool IsAudioStream(int index);
  // @copydoc IsAudioStream()
  bool IsVideoStream(int index);
  // @copydoc IsAudioStream()
  bool IsSubtitleStream(int index);

  // LastError := text, then the logger gets it from this component at the
  // TLogLevel of the library level `libLevel` (16 error, 24 warning, 32 info).
  void LogMessage(int libLevel, const std::string& text);

 protected:
  // The message logged when a query finds no context.
  static constexpr const char* kFileNotLoaded = "file not loaded.";

 private:
  bool IsStreamOfType(int index, int mediaType);

  std::atomic<bool> trigger_in_main_{true};
  std::atomic<AVFormatContext*> format_context_{nullptr};
  std::atomic<bool> owns_context_{false};
  std::unique_ptr<TFFOptions> options_;

  std::atomic<int64_t> file_size_{-1};
  std::atomic<int32_t> stream_count_{-1};
  std::atomic<int32_t> program_count_{-1};
  std::atomic<int32_t> audio_stream_count_{-1};
  std::atomic<int32_t> video_stream_count_{-1};
  std::atomic<int32_t> subtitle_stream_count_{-1};
  std::atomic<int32_t> first_audio_stream_{-1};
  std::atomic<int32_t> first_video_stream_{-1};
  std::atomic<int32_t> first_subtitle_stream_{-1};

  mutable TLock last_error_lock_;
  std::string last_error_ SUITE_GUARDED_BY(last_error_lock_);
};
