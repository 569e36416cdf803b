#pragma once
// TOpenPlan: how one open runs. A waited open (Open) and a background one
// (OpenAsync) run the same steps; they differ only in who takes the outcome
// (TOpenOutcomeTaker). Independently of that, the open phase runs on the
// read thread or, with OpenInCallerThread, on the opener's thread before
// the read thread starts.
//
// Threads: fixed by StreamOpen before the video state is published and its
// threads start; read-only afterwards, so any thread of the open reads it.

// Who takes the outcome of the open phase.
enum class TOpenOutcomeTaker {
  // Background open: on success the open phase makes the video state
  // current and starts the playback; on failure the fail thread frees the
  // video state and reports.
  kOpenPhase,
  // Waited open: the opener waits for the decision; on success it makes the
  // video state current and starts the playback itself, on failure it frees
  // the video state (the fail thread only reports).
  kWaitingOpener,
};

// The thread that runs the open phase.
enum class TOpenPhaseThread {
  kReadThread,  // the read thread, before its read loop
  kOpener,      // the opener's thread, before the read thread starts
};

struct TOpenPlan {
  TOpenOutcomeTaker Taker = TOpenOutcomeTaker::kOpenPhase;
  TOpenPhaseThread PhaseThread = TOpenPhaseThread::kReadThread;

  bool Waited() const { return Taker == TOpenOutcomeTaker::kWaitingOpener; }
  bool PhaseInOpener() const { return PhaseThread == TOpenPhaseThread::kOpener; }
};
