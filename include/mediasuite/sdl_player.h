#pragma once
// The SDL output player, TRIZovedi: plays media files, URLs and memory
// streams into an X11 window of the application (Open(file, windowId,
// paused)) or into a pop-up window (windowId 0).
//
// With HookWindowProc (the default) the player follows the window by
// itself: its resizes, exposures and destruction need no report. Load the
// media libraries once with LoadAVLib("") (the system's) or a folder.
//
// Threads: call the player from one application thread (normally the main
// thread). Each event (OnState, OnPosition, OnFileOpen, OnOpenFailed,
// OnAudioHook, OnFrameHook, OnVideoHook, OnVideoRender) says on which
// thread it runs in its declaration; with TriggerEventInMainThread the
// state, position and open events come to the main thread, which must then
// run the suite's main-thread calls (qt_player_widget.h does it for Qt;
// other loops call ServeMainThreadCalls when woken, see main_thread.h).
// The state, position and open-failed handlers may call the player back,
// destroying it included (player_events.h says what an operation does
// there); the handlers raised inside drawing (OnVideoRender) and the hooks
// must not.
//
// Seeking (TFFBasePlayer::Seek): a keyframe seek by default, which may
// show a picture seconds before the target; with sfExact an exact seek that
// shows the picture whose display time covers the target and starts the
// sound there (ExactStartTime does the same for StartTime);
// StepToPreviousFrame shows the picture before the one on screen.
//
// Codes: TPlayState, TShowMode, TSyncType, TEndAction, TLogLevel, TSeekFlag.

#include "engine/player/player_types.h"
#include "info/ff_decoder.h"  // MediaInfo()
#include "sdlout/custom_player.h"
#include "platform/main_thread.h"
