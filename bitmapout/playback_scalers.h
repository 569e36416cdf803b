#pragma once
// TBitmapPlaybackScalers: the scalers the bitmap back end keeps for the
// playback it shows: one that copies each picture into its slot's buffer
// and one that turns bitmap subtitle rectangles into picture-scale images.
//
// Ownership: TBitmapOutput owns one; it starts empty, every close of the
// current playback empties it (Release, from the back end's
// ReleasePlaybackOutput) and the destructor frees what is left.
//
// Threads: the video decoder thread alone uses PictureScaler (QueuePicture)
// and the subtitle decoder thread alone SubtitleScaler (DecodeSubtitles);
// Release runs on the thread that closes the playback, after both decoder
// threads were joined. No lock.

struct SwsContext;

struct TBitmapPlaybackScalers {
  TBitmapPlaybackScalers() = default;
  ~TBitmapPlaybackScalers() { Release(); }
  TBitmapPlaybackScalers(const TBitmapPlaybackScalers&) = delete;
  TBitmapPlaybackScalers& operator=(const TBitmapPlaybackScalers&) = delete;

  SwsContext* PictureScaler = nullptr;   // frame into the picture buffer
  SwsContext* SubtitleScaler = nullptr;  // subtitle rectangle into its image

  // Frees both scalers (made again when next needed).
  void Release();
};
