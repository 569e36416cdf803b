#pragma once
// The media information component, TFFDecoder: reports the format, streams
// and metadata of the input a player opened, without playing it, with its
// option dictionaries (TFFOptions) and picture converter
// (TFormatConverter). FormatTimestamp writes its times ("hh:mm:ss.mmm") as
// the report does.
//
// The media library's types appear here only as pointers to its opaque
// records (declared below), AVRational by value (include
// <libavutil/rational.h> to make one) and pixel formats as int.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mediasuite/base.h"
#include "mediasuite/bitmap.h"

struct AVCodecContext;
struct AVDictionary;
struct AVFilterGraph;
struct AVFormatContext;
struct AVFrame;
struct AVRational;
struct SwrContext;
struct SwsContext;

// Timestamps as text and frame intervals: pure functions, any thread.

// "hh:mm:ss.mmm" of a time in microseconds, rounded 5 ms up before the
// fields are split (0 gives "00:00:00.005"); AV_NOPTS_VALUE gives "N/A".
SUITE_API std::string FormatTimestamp(int64_t microseconds);

// FormatTimestamp of ts in timeBase units; AV_NOPTS_VALUE gives "N/A".
// Needs avutil bound when the time base is not microseconds.
SUITE_API std::string FormatStreamTime(AVRational timeBase, int64_t ts);

// Microseconds between frames at frameRate (truncated); 40000 (25 frames per
// second) when either part of the rate is 0.
SUITE_API int64_t FrameIntervalOf(AVRational frameRate);

// The option dictionaries a player or media-information component hands to
// the media libraries: entries set here reach them at the next open.
//
// Owned by one component and used by its threads one at a time (the
// component's open and decoder set-up); no lock. The object owns its five
// dictionaries and frees them with av_dict_free on ResetOptions and destroy;
// the engine may add and remove entries in between.
class SUITE_API TFFOptions {
 public:
  TFFOptions() = default;
  ~TFFOptions() { ResetOptions(); }
  TFFOptions(const TFFOptions&) = delete;
  TFFOptions& operator=(const TFFOptions&) = delete;

  // Frees SwrOpts, SwsDict, FormatOpts, CodecOpts and ResampleOpts, in this
  // order, when av_dict_free is bound; otherwise leaves them alone (the
  // library that owns their memory is gone).
  void ResetOptions();
  // ResetOptions, then SwsDict = {"flags": "bicubic"}. Run after each load of
  // the libraries.
  void InitOptions();
  // Evaluates SwsDict's "sws_flags" entry, when there is one, with the
  // scaler's own option table into SwsFlags. Returns 0, or the library's
  // negative error when the value cannot be evaluated (logged through
  // av_log). "+flag" and "-flag" act on the current SwsFlags.
  int EvalSwsFlags();

  int32_t SwsFlags = 4;  // SWS_BICUBIC; flags of the engine's own conversions
  AVDictionary* SwsDict = nullptr;       // scale options of video filter graphs
  AVDictionary* SwrOpts = nullptr;       // resampler options of audio filter graphs
  AVDictionary* FormatOpts = nullptr;    // options for opening an input
  AVDictionary* CodecOpts = nullptr;     // options for decoders and stream probing
  AVDictionary* ResampleOpts = nullptr;  // kept for compatibility; only ever freed
};

// A bitmap description of the converter's RGB picture (all zero until the
// first successful ToRGB).
struct TBitmapInfo {
  // Always 0 (a plain bitmap).
  int32_t Type = 0;
  // Size of the RGB picture in pixels.
  int32_t Width = 0;
  // @copydoc Width
  int32_t Height = 0;
  int32_t WidthBytes = 0;  // the picture's first line size (rows hold whole
                           // groups of 16 pixels)
  int16_t Planes = 0;      // 1
  // Bits per pixel of the bitmap's format.
  int16_t BitsPixel = 0;
  void* Bits = nullptr;    // the picture's first plane
};

// Converts pictures of any library pixel format into an RGB picture and
// the bitmap that goes with it (the media-information component's
// converter). Pixel formats are the library's AVPixelFormat values, passed
// as int.
//
// ToRGB converts a decoded picture into the converter's own packed RGB
// picture (and, on request, copies it into Bitmap()). After application code
// has drawn on the bitmap, BitmapToPicture and FromRGB carry the result back
// into a picture of any pixel format.
//
// Threads: a converter belongs to one user (usually a decoder or display
// thread) and is called from that thread only. The bitmap is shared with the
// main thread, which paints it: the converter resizes it, and copies rows in
// and out of it, while holding its canvas lock. The copy operations fetch the
// bitmap's first row on the main thread (CallInMainThread) before they take
// that lock, so a caller must not hold anything the main thread may be
// waiting for (see MainThreadCallsEnabled).
//
// Ownership: the converter owns the bitmap, the picture buffer (av_malloc)
// and both scaler contexts; the buffer and contexts are freed on destruction
// while their libraries are still bound and dropped without a call otherwise.
//
// Needs avutil, avcodec and swscale bound for ToRGB and FromRGB.
class SUITE_API TFormatConverter {
 public:
  // A 32-bit bitmap (B, G, R, A bytes; alpha defined), bicubic scaler flags.
  TFormatConverter();
  ~TFormatConverter();
  TFormatConverter(const TFormatConverter&) = delete;
  TFormatConverter& operator=(const TFormatConverter&) = delete;

  // Converts (never resizes) the picture planes/lineSizes of srcFormat and
  // size width x height into the RGB picture, and with copyToBitmap also into
  // the bitmap, which takes that size. On false, LastError() says why and
  // PicturePtr() is nullptr.
  bool ToRGB(const uint8_t* const planes[], const int lineSizes[],
             int srcFormat /* AVPixelFormat */, int width, int height, bool copyToBitmap);
  // Copies the RGB picture into the bitmap, its first row into the top row.
  // Throws std::logic_error before a successful ToRGB.
  void PictureToBitmap();
  // Copies the bitmap back into the RGB picture. Throws std::logic_error
  // before a successful ToRGB.
  void BitmapToPicture();
  // Converts the RGB picture into planes/lineSizes of dstFormat, normally of
  // the size last given to ToRGB. Throws std::logic_error before a successful
  // ToRGB and std::invalid_argument for a larger size than that.
  bool FromRGB(uint8_t* const planes[], const int lineSizes[],
               int dstFormat /* AVPixelFormat */, int width, int height);

  // Bits per pixel of the bitmap: 8, 16 (also for 15-bit), 24 or 32.
  int BitsPixel() const { return bits_pixel_; }
  // Selects the bitmap depth: 8, 15, 16, 24 or 32. The current value (and 16
  // while 15-bit is selected) changes nothing; another depth clears the
  // converted picture (PicturePtr() becomes nullptr). Other values throw
  // std::invalid_argument("Invalid BitsPixel <value>").
  void SetBitsPixel(int value);

  // The library pixel format (an AVPixelFormat) matching the bitmap: BGR8,
  // RGB555LE, RGB565LE, BGR24 or BGRA.
  int AVPixFmt() const { return av_pix_fmt_; }
  // The bitmap ToRGB fills with copyToBitmap, and its pixel format.
  TBitmap& Bitmap() { return bitmap_; }
  // @copydoc Bitmap()
  TPixelFormat PixelFormat() const { return pixel_format_; }
  // The RGB picture once ToRGB has succeeded, else nullptr.
  AVPicture* PicturePtr() const { return picture_ptr_; }
  // The description of the RGB picture.
  const TBitmapInfo& BitmapInfo() const { return bitmap_info_; }
  // Why the last conversion failed ("" when it did not).
  const std::string& LastError() const { return last_error_; }
  // The scaler's flags for the conversions (the library's SWS_* bits;
  // bicubic at creation).
  int32_t SwsFlags() const { return sws_flags_; }
  void SetSwsFlags(int32_t value) { sws_flags_ = value; }
  // Size in bytes of the picture buffer; it only grows.
  int BufferSize() const { return buffer_size_; }
  // The RGB picture's memory (nullptr before the first conversion).
  const uint8_t* Buffer() const { return buffer_; }

 private:
  void Reset();
  void SelectFormat(TPixelFormat format);
  uint8_t* FetchScanLine0();
  size_t CommonRowBytes() const;
  void RequireConverted(const char* operation) const;

  int bits_pixel_ = 32;
  int av_pix_fmt_ = 0;  // an AVPixelFormat; Reset (the constructor) chooses it
  TBitmap bitmap_;
  uint8_t* scan_line0_ = nullptr;
  TPixelFormat pixel_format_ = TPixelFormat::pf32bit;
  TBitmapInfo bitmap_info_;
  uint8_t* buffer_ = nullptr;
  int buffer_size_ = 0;
  AVPicture picture_{};
  AVPicture* picture_ptr_ = nullptr;
  int32_t sws_flags_ = 4;  // SWS_BICUBIC
  SwsContext* to_rgb_context_ = nullptr;
  SwsContext* from_rgb_context_ = nullptr;
  std::string last_error_;
};

// Raised by an opening component after the input is open and before its
// streams are probed, with the opened format context.
using TBeforeFindStreamInfoEvent =
    std::function<void(TFFBaseComponent* sender, AVFormatContext* formatContext)>;

// Describes an input that someone else opened (the player): stream counts,
// the first stream of each kind, the input size and a text report of
// container, metadata, chapters, programs and streams.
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

// The media information component every player creates. Adds a format
// converter and decoding state for one video and one audio stream (codec
// contexts, frames, an audio resampler, a video filter graph), all of which
// stay empty in this suite: the component never decodes.
//
// Threads: as TCustomDecoder. Seek is for the thread that attaches.
//
// Ownership: the component owns its converter and the decoding state; Close
// frees the codec contexts, the resampler and the filter graph, the
// destructor also the frames.
class SUITE_API TFFDecoder : public TCustomDecoder {
 public:
  // Seek flags: bit 0 seeks backward, bit 1 seeks by bytes.
  static constexpr int kSeekBackward = 1;
  // @copydoc kSeekBackward
  static constexpr int kSeekByte = 2;

  TFFDecoder() = default;
  // Close, then the frames are freed.
  ~TFFDecoder() override;

  std::string ClassName() const override { return "TFFDecoder"; }

  // Resets the decoding state, then TCustomDecoder::Close.
  void Close() override;
  // Frees the audio resampler, if there is one.
  virtual void FreeResampler();
  // Without a context: warning "file not loaded.", false. With an attached
  // (not owned) context: warning "file cannot be seeked, handle is
  // readonly." and throws std::runtime_error with that text. An owned
  // "image2" input: info "\"image2\" format cannot to be seeked.", false.
  // The component never owns a context in this suite, so no seek is made.
  virtual bool Seek(int64_t position, int flags);

  // The component's picture converter.
  TFormatConverter& FormatConverter() { return format_converter_; }

 private:
  void ResetDecodingState();

  TFormatConverter format_converter_;
  AVCodecContext* video_codec_context_ = nullptr;
  AVCodecContext* audio_codec_context_ = nullptr;
  AVFrame* video_frame_ = nullptr;
  AVFrame* audio_frame_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVFilterGraph* video_filter_graph_ = nullptr;
};
