#pragma once
// TFFDecoder: the media information component every player creates. Adds a
// format converter and decoding state for one video and one audio stream
// (codec contexts, frames, an audio resampler, a video filter graph), all of
// which stay empty in this suite: the component never decodes.
//
// Threads: as TCustomDecoder. Seek is for the thread that attaches.
//
// Ownership: the component owns its converter and the decoding state; Close
// frees the codec contexts, the resampler and the filter graph, the
// destructor also the frames.

#include <cstdint>

#include "info/custom_decoder.h"
#include "platform/export.h"
#include "ffhelpers/format_converter.h"

struct AVCodecContext;
struct AVFilterGraph;
struct AVFrame;
struct SwrContext;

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
