#pragma once
// Seeking: the request the application's thread hands to the read thread
// (RequestSeek) and the range the read thread searches in (SeekRange, pure,
// any thread).
//
// Threads: RequestSeek runs on the application's thread; it publishes the
// request through the video state's atomics and the player's seek signals
// and wakes the read thread; with wait it waits (serving marshalled calls on
// the main thread) until the read loop has done the seek. No engine lock is
// held.

#include <cstdint>

#include "engine/read/seek_signals.h"

class TFFBasePlayer;
class TReadHost;
struct TVideoState;

struct TSeekRange {
  int64_t Min;
  int64_t Target;
  int64_t Max;
};

// A seek to target that moved by relative from where playback was: a
// forward move (relative > 0) never lands before the old position, a
// backward move never after it; relative 0 searches everywhere.
TSeekRange SeekRange(int64_t target, int64_t relative);

// Hands a seek to the read thread (ignored while one is pending or once the
// read loop has ended); seekFlags are AVSEEK_FLAG_* bits and kExactSeekFlag
// (exact_seek.h), target/relative in
// microseconds (bytes with AVSEEK_FLAG_BYTE). wait: until the seek is done
// and, with video, its first picture decoded (or `is` is no longer the
// host's current playback).
void RequestSeek(const TReadHost& host, const TSeekSignals& signals, TVideoState* is,
                 int seekFlags, bool wait, int64_t relative, int64_t target);
// RequestSeek with the player's hosts and signals: the player's own entry
// (defined with the player's stage hosts, engine/player/stage_hosts.cpp).
void RequestSeek(TFFBasePlayer& player, TVideoState* is, int seekFlags, bool wait,
                 int64_t relative, int64_t target);
