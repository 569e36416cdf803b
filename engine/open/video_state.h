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
// event/worker threads all use it. Its fields are grouped by the thread that
// owns them (TReadState, TVideoDecoding, TAudioOutputState, TPlayState ...);
// each group says who writes it and how the others read it. Fields read or
// written by more than one thread are relaxed atomics unless a group names
// a lock or an order; the queues, the text subtitles and the clocks guard
// their own contents.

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
#include "mediasuite/player.h"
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
class TOpenHost;
class TFailureReport;

constexpr int kVideoPictureQueueSize = 3;
constexpr int kSubPictureQueueSize = 16;
constexpr int kSampleQueueSize = 9;
constexpr int kFileNameUnits = 1024;
constexpr int kSampleArraySize = 8 * 65536;

// --- The groups of the video state, one per owner. Each says which thread
// writes its fields and how the others read them. "Relaxed atomic" means a
// stale value delays one decision at most.

// What the read thread owns: the input, its description and the read loop's
// progress. The open phase (on the read thread, or on the opener's thread
// with OpenInCallerThread) fills the description before any other thread
// looks at it; afterwards the read thread writes the progress fields. Other
// threads read them as relaxed atomics; the exceptions are named per field.
struct TReadState {
  std::atomic<AVFormatContext*> FormatContext{nullptr};  // owned once stored
  std::atomic<bool> Realtime{false};                     // a live source (rtp, rtsp, sdp, udp)
  std::atomic<bool> ImageSequence{false};                // the image2 demuxer
  std::atomic<bool> CaptureDevice{false};                // a capture device's demuxer
  std::atomic<int64_t> MediaStartTime{0};                // µs
  std::atomic<int64_t> MediaDuration{-1};                // µs, -1 unknown
  std::atomic<double> MaxFrameDuration{0};  // seconds: 10.0 with discontinuous timestamps, else 3600.0
  std::atomic<bool> Reading{false};                      // inside av_read_frame
  std::atomic<bool> LastPaused{false};                   // the pause state the input was last told
  std::atomic<int> PauseReturn{0};                       // av_read_pause's result (read by the pause toggle)
  // The stream open and the stream switch (any thread) ask for the attached
  // pictures to be queued again; the read loop clears it once done.
  std::atomic<bool> QueueAttachmentsRequest{false};
  // Null packets have been queued. The stream open clears it too.
  std::atomic<bool> Eof{false};
  std::atomic<bool> EofLogged{false};
  std::atomic<bool> ErrorLogged{false};
  std::atomic<bool> EndReached{false};  // the end of the media was reported
  std::atomic<bool> LoopEnded{false};   // the read loop has ended: no seek is served any more
  // Set by the decoders at their first picture or sound frame, and by the
  // read thread when it serves a seek or starts at a start time: the end of
  // a playback that began at the media's start with nothing decoded is an
  // error, not the end of the media.
  std::atomic<bool> FrameDecoded{false};
  std::atomic<bool> StartedMidway{false};
};

// The seek: the application's thread asks (RequestSeek, while no seek is
// pending), the read thread serves it and clears Request last; the decoders
// and the play thread follow its landing. All relaxed atomics.
struct TSeekState {
  std::atomic<bool> Request{false};  // a seek waits for the read thread
  std::atomic<int> Flags{0};         // library seek flags and kExactSeekFlag
  std::atomic<int64_t> Pos{0};
  std::atomic<int64_t> Rel{0};
  // Exact seek (and exact start): the target in the streams' time (µs,
  // the format's start time included) and, per stream, the packet serial
  // whose frames are decoded up to it without being shown or sounded (-1
  // none). Written by the read thread (or the open phase) before the first
  // packet of that serial is queued; read by the decoder threads and the
  // display refresh.
  std::atomic<int64_t> ExactTarget{0};
  std::atomic<int> VideoExactSerial{-1};
  std::atomic<int> AudioExactSerial{-1};
  std::atomic<TPausedSeek> WhilePaused{TPausedSeek::kNone};
  // Served: the read thread served a seek and the video decoder has not yet
  // decoded its first picture (the video decoder clears it). FlushSeen: the
  // video decoder took the flush of the served seek (the read thread clears
  // it before the flush).
  std::atomic<bool> Served{false};
  std::atomic<bool> FlushSeen{false};
  std::atomic<int> PicturesShown{0};  // pictures shown since the last seek (the play thread counts)
};

// The playback's control state: the application's thread (pause, step,
// close, settings) and the play thread (refresh) write it; every thread
// reads it. Relaxed atomics.
struct TPlaybackControl {
  std::atomic<bool> AbortRequest{false};  // the playback is closing
  std::atomic<bool> Paused{false};
  std::atomic<TFrameStep> Step{TFrameStep::kNone};
  std::atomic<bool> ForceRefresh{false};  // show the current picture again at the next refresh
  // 0 when not opened paused; 1 when opened paused and no picture decoded
  // yet, then counts the pictures decoded (the video decoder) until the
  // display shows the first one and clears it.
  std::atomic<int> OpenPausedFrames{0};
};

// The chosen streams. The stream open and close write them: the open phase,
// the stream switch (the application's thread or a channel thread it waits
// for, while the read thread runs) and the close. Every thread reads them.
// Relaxed atomics.
struct TStreamSelection {
  std::atomic<int> VideoStreamIndex{-1};
  std::atomic<int> AudioStreamIndex{-1};
  std::atomic<int> SubtitleStreamIndex{-1};
  std::atomic<AVStream*> VideoStream{nullptr};  // borrowed from the format context
  std::atomic<AVStream*> AudioStream{nullptr};
  std::atomic<AVStream*> SubtitleStream{nullptr};
  std::atomic<int> LastVideoStreamIndex{-1};
  std::atomic<int> LastAudioStreamIndex{-1};
  std::atomic<int> LastSubtitleStreamIndex{-1};
  std::atomic<int64_t> AudioStreamDuration{-1};  // µs, -1 unknown
};

// The video decoder thread's. GraphLock guards the graph and its two
// filters: the video decoder thread holds it while it frees, builds or
// stores the graph and while it pushes frames into it or pulls them out;
// SendVideoFilterCommand holds it while it sends a command from the
// application's thread. The rest is relaxed atomics the play thread, the
// position update and the statistics read.
struct TVideoDecoding {
  TDecoder Decoder;
  TLock GraphLock;
  AVFilterGraph* Graph SUITE_GUARDED_BY(GraphLock) = nullptr;  // owned
  AVFilterContext* InFilter SUITE_GUARDED_BY(GraphLock) = nullptr;  // belongs to Graph
  AVFilterContext* OutFilter SUITE_GUARDED_BY(GraphLock) = nullptr;
  std::atomic<double> LastFilterTime{0};
  std::atomic<double> LastFilterDelay{0};
  std::atomic<int> LastFrameWidth{0};  // size of the last decoded picture
  std::atomic<int> LastFrameHeight{0};
  std::atomic<int> FrameDropsEarly{0};
  // Times the decoder left full quality because it fell behind, and came
  // back to it.
  std::atomic<int> QualityLowered{0};
  std::atomic<int> QualityRestored{0};
};

// The audio decoder thread's. The graph is used by one thread at a time
// (the stream open, then the audio decoder thread) and has no lock.
struct TAudioDecoding {
  TDecoder Decoder;
  AVFilterGraph* Graph = nullptr;  // owned
  AVFilterContext* InFilter = nullptr;  // belongs to Graph
  AVFilterContext* OutFilter = nullptr;
  TAudioParams FilterSrc;  // what the graph's input was built for
};

// The subtitle decoder thread's.
struct TSubtitleDecoding {
  TDecoder Decoder;
};

// The audio callback's (engine/audio/audio_output.h). The plain fields
// belong to the audio callback while the device is open; InitAudioOutput
// sets them up before the device's unpause and CloseAudioOutput frees them
// after its close. The atomics are read (or, where noted, written) by the
// other threads.
struct TAudioOutputState {
  std::atomic<double> Clock{NAN};  // pts of the end of the last decoded frame, NaN unknown (no clock before the first frame)
  std::atomic<int> ClockSerial{-1};
  // The audio callback marks it delivered, the read thread stale at a seek;
  // the position update reads it.
  std::atomic<TAudioClockState> ClockValid{TAudioClockState::kNone};
  double DiffCum = 0;  // sync averaging
  double DiffAvgCoef = 0;
  double DiffThreshold = 0;  // seconds
  int DiffAvgCount = 0;
  int HwBufSize = 0;  // device buffer, bytes
  uint8_t* Buf = nullptr;  // borrowed: frame data, resampler or SoundTouch output
  uint8_t* Buf1 = nullptr;  // owned resampler output (av_fast_malloc)
  unsigned int Buf1Size = 0;
  uint8_t* SoundTouchBuf = nullptr;  // owned SoundTouch output, 16-bit (av_fast_malloc)
  unsigned int SoundTouchBufSize = 0;
  float* SoundTouchFloatBuf = nullptr;  // owned SoundTouch input/output, float (av_fast_malloc)
  unsigned int SoundTouchFloatBufSize = 0;
  unsigned int BufSize = 0;
  unsigned int BufIndex = 0;
  std::atomic<int> WriteBufSize{0};  // bytes not yet written; read by the visualisation
  // Callbacks in a row that had no decoded sound left to give (silence
  // only); read by the read thread's end check: two mean the last sound has
  // left the device's buffer.
  std::atomic<int> IdleCallbacks{0};
  // Callbacks that found no decoded sound while playing.
  std::atomic<int> Starved{0};
  TAudioParams Src;
  TAudioParams Tgt;  // device format; set before the device runs
  SwrContext* SwrCtx = nullptr;  // owned
  void* SoundTouch = nullptr;  // owned SoundTouch instance handle
  int SoundTouchChannels = 0;
  int SoundTouchSampleRate = 0;
  double SoundTouchTempo = 1.0;
  float SoundTouchPitch = 1.0f;
  std::atomic<float> Pitch{1.0f};  // requested pitch (player's AudioPitch; the application's thread)
  // Set by the open phase when the playback has both sound and pictures;
  // cleared by the first picture shown (any thread). While set the audio
  // callback plays silence and takes no samples. HoldStart (µs, 0 = not yet
  // holding) belongs to the audio callback.
  std::atomic<bool> HeldForPicture{false};
  int64_t HoldStart = 0;
};

// The play thread's: the picture timer and what it last showed. The
// position update and the statistics read the atomics; the pause toggle
// (application's thread) also moves FrameTimer on at a resume.
struct TPlayThreadState {
  std::atomic<double> FrameTimer{0};  // seconds
  // The duration of the picture whose pts the video clock last took (stored
  // with the clock): how far the clock may run on while no next picture has
  // come.
  std::atomic<double> ClockPictureDuration{0};  // seconds
  // When the picture being shown was chosen (NaN once it is on screen), and
  // the smoothed seconds from the choice to the picture on screen
  // (TPictureTiming).
  std::atomic<double> ShowChosenAt{NAN};
  std::atomic<double> PresentCost{0};
  std::atomic<int> FrameDropsLate{0};
  // TTextSubtitles::ShownAt of the shown picture's time when the play
  // thread last looked (play thread only).
  uint64_t TextOnScreen = 0;
};

// What the output shows and at which size. The show mode is written by the
// open phase, SetShowMode (application's thread) and the visualisation
// (play thread); the size by the play thread on a window resize and by the
// back end when it opens or follows its window. Relaxed atomics.
struct TDisplayState {
  std::atomic<TShowMode> ShowMode{smDefault};
  std::atomic<int> Width{0};
  std::atomic<int> Height{0};
};

// The sound visualisation. The sample ring holds the last output samples,
// channels interleaved: the audio callback writes it (UpdateSampleDisplay),
// the visualisation reads it; entries are relaxed atomics, so a reader may
// see a mix of old and new samples. The rest belongs to the visualisation
// (the display refresh); the transform and its memory live until the video
// state is destroyed, so a stream switch never frees them under a drawing.
struct TVisualisationState {
  std::array<std::atomic<int16_t>, kSampleArraySize> SampleArray{};
  std::atomic<int> SampleArrayIndex{0};  // next write position
  // The ring's sample format, the device's: InitAudioOutput sets it (the
  // thread that opens the audio stream), the visualisation reads it.
  std::atomic<int> RingChannels{0};
  std::atomic<int> RingRate{0};  // samples per second and channel
  int LastIStart = 0;
  RDFTContext* RdftContext = nullptr;  // owned spectrum transform (av_rdft_init)
  int RdftBits = 0;
  float* RdftData = nullptr;  // owned work memory
  int XPos = 0;
};

// The master clock choice: the application's thread sets the type
// (SyncType), any thread fills the cache (release) and reads it (acquire).
struct TSyncChoice {
  std::atomic<TSyncType> Type{kSyncAudioMaster};
  std::atomic<TSyncType> MasterTypeCache{kSyncAudioMaster};
  std::atomic<bool> MasterCacheValid{false};
};

struct TVideoState {
  TVideoState() = default;
  // Destroys the queues and the continue-read signal if still present, and
  // frees the visualisation's transform.
  ~TVideoState();
  TVideoState(const TVideoState&) = delete;
  TVideoState& operator=(const TVideoState&) = delete;

  // --- set at creation, read-only afterwards
  TFFBasePlayer* Owner = nullptr;  // back link
  TOpenHost* Host = nullptr;  // the owner's engine as the open sees it
  TOpenPlan OpenPlan;
  const AVInputFormat* InputFormat = nullptr;  // forced format; nil = probe
  char16_t FileName[kFileNameUnits] = {};
  // The stream open starts it, CloseVideoState joins it (application's
  // thread).
  SDL_Thread* ReadThread = nullptr;
  // Written by the open phase, read by the opener and the cancel (release,
  // acquire).
  std::atomic<TOpenState> OpenState{TOpenState::kPending};

  // --- by owner (see each group)
  TReadState Read;
  TSeekState Seek;
  TPlaybackControl Control;
  TStreamSelection Streams;
  TVideoDecoding VideoDecoding;
  TAudioDecoding AudioDecoding;
  TSubtitleDecoding SubtitleDecoding;
  TAudioOutputState AudioOut;
  TPlayThreadState Play;
  TDisplayState Display;
  TVisualisationState Visualisation;
  TSyncChoice Sync;

  // --- shared; each guards itself
  // Packet queues: the read thread writes, one decoder reads each (own lock).
  TPacketQueue VideoQueue;
  TPacketQueue AudioQueue;
  TPacketQueue SubtitleQueue;
  // Frame queues: one decoder writes, the play thread or the audio callback
  // reads (own lock).
  TFrameQueue PictureQueue;   // 3 slots, keeps the last, on VideoQueue
  TFrameQueue SubtitleFrameQueue;  // 16 slots, on SubtitleQueue
  TFrameQueue SampleQueue;    // 9 slots, keeps the last, on AudioQueue
  // Text subtitles (libass) of the subtitle stream and of external files:
  // the subtitle decoder writes, the back end draws (own lock).
  TTextSubtitles TextSubtitles;
  // Clocks: relaxed atomics, each field written by one side at a time
  // (engine/sync/clock.h).
  TClock AudioClk;
  TClock VideoClk;
  TClock ExternalClk;
  SDL_cond* ContinueReadCond = nullptr;  // owned; wakes the read thread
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
void InitVideoStateClocks(TVideoState& is, TSyncType syncType, double playbackSpeed);

// Whether the text subtitles due at the shown picture's time changed since
// the last look (Play.TextOnScreen): a paused picture is then shown again (a
// subtitle file added or the subtitles switched while paused, events that
// came after the picture, or text that changed while it played before the
// pause). The play thread only.
bool TextOnScreenChanged(TVideoState& is);
