#pragma once
// The video state: everything one playback of one opened input needs.
//
// One record per open, created by the stream open and freed by the player
// (see FreeVideoState). It owns its packet queues, frame queues, clocks,
// decoders, the continue-read signal and the library objects stored in it.
// Nothing of an output back end lives here: a back end keeps what it draws
// with (textures, scalers) itself and frees it when the engine closes the
// playback it shows (TOutputBackEnd::ReleasePlaybackOutput).
//
// Threads: the application's thread (open, control, close), the read thread,
// the decoder threads, the audio callback, the display refresh and the
// event/worker threads all use it. Fields read or written by more than one of
// them are relaxed atomics (a stale value delays one decision at most); the
// queues guard their own contents with their own locks. Fields without
// atomics are either set before the threads start or used by one thread only
// (noted per field).

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "engine/audio/audio_params.h"
#include "engine/decode/decoder.h"
#include "engine/decode/frame_queue.h"
#include "engine/open/open_plan.h"
#include "engine/open/playback_phases.h"
#include "engine/read/packet_queue.h"
#include "engine/subtitles/text_subtitles.h"
#include "engine/sync/clock.h"
#include "platform/locks.h"

struct SDL_cond;
struct SDL_Thread;
struct SwrContext;
struct RDFTContext;
struct AVFilterGraph;
struct AVFilterContext;
class TFFBasePlayer;
class TFailureReport;

constexpr int kVideoPictureQueueSize = 3;
constexpr int kSubPictureQueueSize = 16;
constexpr int kSampleQueueSize = 9;
constexpr int kFileNameUnits = 1024;
constexpr int kSampleArraySize = 8 * 65536;

struct TVideoState {
  TVideoState() = default;
  // Destroys the queues and the continue-read signal if still present.
  ~TVideoState();
  TVideoState(const TVideoState&) = delete;
  TVideoState& operator=(const TVideoState&) = delete;

  // --- threads
  SDL_Thread* ReadThread = nullptr;  // joined by CloseVideoState

  // --- input
  const AVInputFormat* InputFormat = nullptr;  // forced format; nil = probe (set at creation)
  std::atomic<AVFormatContext*> FormatContext{nullptr};  // owned once stored
  char16_t FileName[kFileNameUnits] = {};  // set at creation, read-only afterwards
  std::atomic<int> Realtime{0};
  std::atomic<int64_t> MediaStartTime{0};  // µs
  std::atomic<int64_t> MediaDuration{-1};  // µs, -1 unknown
  std::atomic<int> ImageSequence{0};
  std::atomic<int> CaptureDevice{0};

  // --- control
  std::atomic<int> AbortRequest{0};
  std::atomic<int> ForceRefresh{0};
  // TTextSubtitles::ShownAt of the shown picture's time when the play
  // thread last looked (play thread only).
  uint64_t TextOnScreen = 0;
  std::atomic<int> Paused{0};
  std::atomic<int> LastPaused{0};
  std::atomic<int> Step{0};
  std::atomic<int> OpenPausedFrames{0};   // 1 when opened paused, counts pictures
  std::atomic<TPausedSeek> PausedSeek{TPausedSeek::kNone};
  std::atomic<int> AfterSeek{0};
  std::atomic<int> FlushSeen{0};
  std::atomic<int> PicturesSinceSeek{0};
  // Set by the decoders at their first picture or sound frame, and by the
  // read thread when it serves a seek or starts at a start time: the end of
  // a playback that began at the media's start with nothing decoded is an
  // error, not the end of the media.
  std::atomic<int> FrameDecoded{0};
  std::atomic<int> StartedMidway{0};
  std::atomic<int> EndReached{0};
  std::atomic<int> Reading{0};            // inside av_read_frame
  std::atomic<int> EofLogged{0};
  std::atomic<int> ReadErrorLogged{0};
  std::atomic<int> Eof{0};                // null packets have been queued
  std::atomic<int> ReadLoopEnded{0};      // the read loop has ended: no seek is served any more

  // --- seek
  std::atomic<int> SeekRequest{0};
  std::atomic<int> SeekFlags{0};
  std::atomic<int64_t> SeekPos{0};
  std::atomic<int64_t> SeekRel{0};
  // Exact seek (and exact start): the target in the streams' time (µs,
  // the format's start time included) and, per stream, the packet serial
  // whose frames are decoded up to it without being shown or sounded (-1
  // none). Written by the read thread (or the open phase) before the first
  // packet of that serial is queued; read by the decoder threads and the
  // display refresh.
  std::atomic<int64_t> ExactTarget{0};
  std::atomic<int> VideoExactSerial{-1};
  std::atomic<int> AudioExactSerial{-1};
  std::atomic<int> ReadPauseReturn{0};
  std::atomic<int> QueueAttachmentsRequest{0};

  // --- streams
  std::atomic<int> VideoStreamIndex{-1};
  std::atomic<int> AudioStreamIndex{-1};
  std::atomic<int> SubtitleStreamIndex{-1};
  std::atomic<AVStream*> VideoStream{nullptr};  // borrowed from FormatContext
  std::atomic<AVStream*> AudioStream{nullptr};
  std::atomic<AVStream*> SubtitleStream{nullptr};
  std::atomic<int> LastVideoStreamIndex{-1};
  std::atomic<int> LastAudioStreamIndex{-1};
  std::atomic<int> LastSubtitleStreamIndex{-1};
  TPacketQueue VideoQueue;
  TPacketQueue AudioQueue;
  TPacketQueue SubtitleQueue;
  TFrameQueue PictureQueue;   // 3 slots, keeps the last, on VideoQueue
  TFrameQueue SubtitleFrameQueue;  // 16 slots, on SubtitleQueue
  TFrameQueue SampleQueue;    // 9 slots, keeps the last, on AudioQueue
  TDecoder AudioDecoder;
  TDecoder VideoDecoder;
  TDecoder SubtitleDecoder;
  // Text subtitles (libass) of the subtitle stream and of external files;
  // guards itself.
  TTextSubtitles TextSubtitles;
  SDL_cond* ContinueReadCond = nullptr;  // owned; wakes the read thread

  // --- clocks
  TClock AudioClk;
  TClock VideoClk;
  TClock ExternalClk;
  std::atomic<int> SyncType{0};           // TSyncType
  std::atomic<int> MasterSyncTypeCache{0};
  std::atomic<int> MasterSyncCacheValid{0};
  std::atomic<double> MaxFrameDuration{0};  // seconds: 10.0 with discontinuous timestamps, else 3600.0
  std::atomic<double> FrameTimer{0};        // seconds
  // The duration of the picture whose pts the video clock last took (the
  // play thread stores it with the clock): how far the clock may run on
  // while no next picture has come.
  std::atomic<double> ClockPictureDuration{0};  // seconds
  std::atomic<double> LastFilterTime{0};
  std::atomic<double> LastFilterDelay{0};
  // Display refresh (play thread): when the picture being shown was chosen
  // (NaN once it is on screen), and the smoothed seconds from the choice to
  // the picture on screen (TPictureTiming).
  std::atomic<double> ShowChosenAt{NAN};
  std::atomic<double> PresentCost{0};
  std::atomic<int> FrameDropsEarly{0};
  std::atomic<int> FrameDropsLate{0};
  // Times the video decoder left full quality because it fell behind, and
  // came back to it (the video decoder thread counts them).
  std::atomic<int> DecodeQualityLowered{0};
  std::atomic<int> DecodeQualityRestored{0};
  // Audio callbacks that found no decoded sound while playing (the audio
  // callback counts them).
  std::atomic<int> AudioStarved{0};

  // --- audio (audio decoder and the audio output, engine/audio/audio_output.h).
  // The conversion fields below AudioClockSerial belong to the audio
  // callback while the device is open; InitAudioOutput sets them up before
  // the device's unpause and CloseAudioOutput frees them after its close.
  std::atomic<double> AudioClock{NAN};    // pts of the end of the last decoded frame, NaN unknown (no clock before the first frame)
  std::atomic<int> AudioClockSerial{-1};
  double AudioDiffCum = 0;                // sync averaging
  double AudioDiffAvgCoef = 0;
  double AudioDiffThreshold = 0;          // seconds
  int AudioDiffAvgCount = 0;
  int AudioHwBufSize = 0;                 // device buffer, bytes
  uint8_t* AudioBuf = nullptr;            // borrowed: frame data, resampler or SoundTouch output
  uint8_t* AudioBuf1 = nullptr;           // owned resampler output (av_fast_malloc)
  unsigned int AudioBuf1Size = 0;
  uint8_t* SoundTouchBuf = nullptr;       // owned SoundTouch output, 16-bit (av_fast_malloc)
  unsigned int SoundTouchBufSize = 0;
  float* SoundTouchFloatBuf = nullptr;    // owned SoundTouch input/output, float (av_fast_malloc)
  unsigned int SoundTouchFloatBufSize = 0;
  unsigned int AudioBufSize = 0;
  unsigned int AudioBufIndex = 0;
  std::atomic<int> AudioWriteBufSize{0};  // bytes not yet written; read by the visualisation
  // Callbacks in a row that had no decoded sound left to give (silence
  // only); written by the audio callback, read by the read thread's end
  // check: two mean the last sound has left the device's buffer.
  std::atomic<int> AudioIdleCallbacks{0};
  TAudioParams AudioSrc;
  TAudioParams AudioFilterSrc;
  TAudioParams AudioTgt;                  // device format; set before the device runs
  SwrContext* SwrCtx = nullptr;           // owned
  void* SoundTouch = nullptr;             // owned SoundTouch instance handle
  int SoundTouchChannels = 0;
  int SoundTouchSampleRate = 0;
  double SoundTouchTempo = 1.0;
  float SoundTouchPitch = 1.0f;
  std::atomic<float> Pitch{1.0f};         // requested pitch (player's AudioPitch)
  std::atomic<TAudioClockState> AudioClockValid{TAudioClockState::kNone};
  // Set by the open phase when the playback has both sound and pictures;
  // cleared by the first picture shown (any thread). While set the audio
  // callback plays silence and takes no samples. AudioHoldStart (µs, 0 =
  // not yet holding) belongs to the audio callback.
  std::atomic<bool> AudioHeldForPicture{false};
  int64_t AudioHoldStart = 0;
  std::atomic<int64_t> AudioStreamDuration{-1};  // µs, -1 unknown

  // --- filters (owned graphs; the contexts belong to their graph)
  // VideoGraphLock guards the video graph and its two filters: the video
  // decoder thread holds it while it frees, builds or stores the graph and
  // while it pushes frames into it or pulls them out; SendVideoFilterCommand
  // holds it while it sends a command from the application's thread. The
  // audio graph is used by one thread at a time (the stream open, then the
  // audio decoder thread) and has no lock.
  TLock VideoGraphLock;
  AVFilterGraph* VideoGraph SUITE_GUARDED_BY(VideoGraphLock) = nullptr;
  AVFilterContext* VideoInFilter SUITE_GUARDED_BY(VideoGraphLock) = nullptr;
  AVFilterContext* VideoOutFilter SUITE_GUARDED_BY(VideoGraphLock) = nullptr;
  AVFilterGraph* AudioGraph = nullptr;
  AVFilterContext* AudioInFilter = nullptr;
  AVFilterContext* AudioOutFilter = nullptr;

  // --- display
  std::atomic<int> ShowMode{0};
  std::atomic<int> Width{0};              // display size, set on window resize
  std::atomic<int> Height{0};
  // Sample ring: the last output samples, channels interleaved. The audio
  // callback writes (UpdateSampleDisplay), the visualisation reads; entries
  // are relaxed atomics, so a reader may see a mix of old and new samples.
  std::array<std::atomic<int16_t>, kSampleArraySize> SampleArray{};
  std::atomic<int> SampleArrayIndex{0};   // next write position
  int LastIStart = 0;                     // visualisation state (refresh thread)
  RDFTContext* RdftContext = nullptr;     // owned spectrum transform (av_rdft_init)
  int RdftBits = 0;
  float* RdftData = nullptr;              // owned work memory
  int XPos = 0;
  std::atomic<int> LastFrameWidth{0};     // size of the last decoded picture
  std::atomic<int> LastFrameHeight{0};

  // --- owner
  TFFBasePlayer* Owner = nullptr;         // back link, set at creation
  std::atomic<TOpenState> OpenState{TOpenState::kPending};
  TOpenPlan OpenPlan;                     // set at creation, read-only afterwards
};

// Creates, in this order, the picture, subtitle and sample frame queues and
// the video, audio and subtitle packet queues, stopping at the first failure
// (which the queue reports to `report`, or with a nil report to the log).
// 0 or a negative error.
int CreateVideoStateQueues(TVideoState& is, TFailureReport* report);

// Destroys the video, audio and subtitle packet queues, then the picture,
// sample and subtitle frame queues, then the continue-read signal. Skips
// whatever was never created; safe to call again.
void DestroyVideoStateQueues(TVideoState& is);

// Video clock on the video queue's serial, audio clock on the audio queue's,
// external clock on its own; audio clock serial := -1; sync type and the
// external clock's speed from the player's settings.
void InitVideoStateClocks(TVideoState& is, int syncType, double playbackSpeed);

// Whether the text subtitles due at the shown picture's time changed since
// the last look (TextOnScreen): a paused picture is then shown again (a
// subtitle file added or the subtitles switched while paused, events that
// came after the picture, or text that changed while it played before the
// pause). The play thread only.
bool TextOnScreenChanged(TVideoState& is);
