#pragma once
/// @file
/// Pictures of a media file without playing it: TFrameGrabber and
/// GrabFrame give the picture at a time as an RGB bitmap (an exact seek of
/// a paused bitmap player, no window and no sound device); SaveBitmapImage
/// writes a bitmap as PNG or JPEG with the codec library's own encoders.
///
/// Threads: a grabber is used from one thread, normally the main thread,
/// whose waits serve the suite's main-thread calls (mediasuite/base.h);
/// SaveBitmapImage runs on any thread.

#include <cstdint>
#include <memory>
#include <string>

#include "mediasuite/base.h"
#include "mediasuite/bitmap.h"

class TGrabPlayer;  // the grabber's paused bitmap player, inside the library

/// Takes pictures of one media file at chosen times: the picture at a given
/// time as an RGB bitmap, without a window, without sound and without
/// playing in real time. It opens the file paused in a bitmap player of its
/// own (sound and subtitles off, so no sound device is needed) and, for each
/// grab, makes an exact seek while paused and takes the picture the display
/// then holds.
///
/// Threads: call a grabber from one thread, normally the main thread: its
/// waits serve the suite's main-thread calls there (mediasuite/base.h).
/// From another thread, the main thread must keep serving them. The
/// player's own threads (read, decoder, play) do the work meanwhile.
class SUITE_API TFrameGrabber {
 public:
  TFrameGrabber();
  ~TFrameGrabber();
  TFrameGrabber(const TFrameGrabber&) = delete;
  TFrameGrabber& operator=(const TFrameGrabber&) = delete;

  /// Opens `fileName` (a file, URL or memory URL) for grabbing, closing
  /// what was open. The media libraries are loaded from `libraryFolder`
  /// ("" = the system's) when no player has loaded them yet. False, with
  /// LastErrorMessage set, when the libraries or the file cannot be opened
  /// or the file has no picture. Waits for the open.
  bool Open(const std::string& fileName, const std::string& libraryFolder = "");
  /// The picture whose display time covers `time` (µs from the media
  /// start; the last picture for a time past the end) converted into
  /// `bitmap` (32 bits a pixel: B, G, R, A bytes, rows top down, the
  /// picture's own size). `pts`, when given, receives the picture's time
  /// (µs from the media start). An input that cannot seek exactly gives the
  /// picture at the keyframe before `time` and logs why. False, with
  /// LastErrorMessage set, when nothing is open or no picture came within
  /// the player's Timeout.
  bool Grab(int64_t time, TBitmap& bitmap, int64_t* pts = nullptr);
  /// Closes the file (also done by Open and the destructor).
  void Close();
  /// The media's duration in µs (-1 unknown or nothing open).
  int64_t Duration() const;
  /// Why the last Open or Grab failed.
  const std::string& LastErrorMessage() const { return error_; }

 private:
  bool Fail(const std::string& text);

  std::unique_ptr<TGrabPlayer> player_;
  std::string error_;
};

/// One picture of `fileName` at `time` (µs from the media start) into
/// `bitmap`: TFrameGrabber's Open, Grab and Close in one call. False, with
/// the reason in `error` when given, on failure. Thread: as TFrameGrabber.
SUITE_API bool GrabFrame(const std::string& fileName, int64_t time, TBitmap& bitmap,
                         std::string* error = nullptr, const std::string& libraryFolder = "");

/// The file formats SaveBitmapImage writes.
enum class TImageFileFormat {
  ifPNG,   ///< lossless, 8-bit RGB
  ifJPEG,  ///< baseline JPEG, full-range 4:2:0
};

/// Writes a 24- or 32-bit TBitmap (B, G, R[, A] bytes, rows top down) to
/// `fileName` as PNG or JPEG; alpha is dropped. `jpegQuality` (1 worst to
/// 100 best, 90 by default) applies to JPEG only. Needs avutil, avcodec
/// and swscale loaded (any player's LoadAVLib, or FFLoader().LoadLibs).
/// False, with the reason in `error` when given, for an empty bitmap or
/// another pixel format, missing libraries or encoders, or a file that
/// cannot be written. Any thread.
SUITE_API bool SaveBitmapImage(TBitmap& bitmap, const std::string& fileName,
                               TImageFileFormat format, int jpegQuality = 90,
                               std::string* error = nullptr);
