#pragma once
// TInputOpener::TOpenPhase: one run of the open phase of a video state, as
// named steps:
//   Probe            allocate the format context, open the input (through
//                    the memory protocol for a "memory:" URL), raise
//                    OnBeforeFindStreamInfo, find the stream information
//   ReadInputTraits  what the input's format says about seeking, time
//                    stamps and real-time reading
//   ApplyStartTime   seek to StartTime (exactly with ExactStartTime)
//   ChooseStreams    the best stream of each kind, the show mode, the
//                    default window size
//   OpenComponents   the decoders of the chosen streams and their threads
//   ReportOpened     the success, to the waiting opener or (background open)
//                    by starting the playback
// Each step returns 0 or a negative error after logging the failure; Run
// stops at the first failure.
//
// Threads: the thread that runs the open phase (see TOpenPlan), one run at a
// time per video state. No engine lock is held while a step runs; the
// opening lock is taken only inside the opener's own calls.
//
// Ownership: the format context is the run's until ProbeInput stores it in
// the video state; a run that ends before that closes it.

#include <cstdint>
#include <string>

#include "engine/open/input_opener.h"
#include "engine/open/stream_choice.h"

struct AVFormatContext;

class TInputOpener::TOpenPhase {
 public:
  TOpenPhase(TFFBasePlayer& player, TInputOpener& opener, TVideoState& is);
  ~TOpenPhase();
  TOpenPhase(const TOpenPhase&) = delete;
  TOpenPhase& operator=(const TOpenPhase&) = delete;

  // All steps in order: 0, or the first failure.
  int Run();

 private:
  // Probe: the steps up to the stream information.
  int Probe();
  int AllocateContext();
  int OpenInputFile();
  void TakeBackFormatOptions();
  void StoreContext();
  void RaiseBeforeFindStreamInfo();
  int FindStreamInfo();

  void ReadInputTraits();
  void ApplyStartTime();
  TStreamChoice ChooseStreams();
  int OpenComponents(const TStreamChoice& choice);
  int ReportOpened();

  // Failures: the text remembered as LastErrorMessage and logged; -1.
  int Fail(const std::string& text);
  // The open was ended by Stop, a new open or the destructor.
  int FailCanceled();
  bool Canceled() const;

  TFFBasePlayer& player_;
  TInputOpener& opener_;
  TVideoState& is_;
  const std::string file_name_;
  AVFormatContext* ic_ = nullptr;  // owned until stored in the video state
  bool scan_all_pmts_added_ = false;
  int64_t exact_start_ = INT64_MIN;  // where an exact start decodes up to
};
