#pragma once
// StreamOpen: creates the video state of one open and starts its read
// thread (or runs the open phase itself with OpenInCallerThread).
//
// Threads: the application's thread (OpenMedia), after the stop step ended
// the previous playback's threads. It takes the opener's opening lock to
// publish the new video state and to store its read thread's handle; a
// waited open then waits (serving marshalled calls on the main thread)
// until the open phase has decided.

#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

class TOpenHost;

// The steps: free the previous video state; create the new one with its
// open plan (waitForOpen: the opener takes the outcome) and publish it;
// with OpenInCallerThread run the open phase here; start the read thread;
// in a waited open take the outcome. See OpenMedia for openPaused. False,
// with the failure logged, when the open was refused or (waited) failed.
bool StreamOpen(TOpenHost& host, const std::string& fileName,
                const AVInputFormat* inputFormat, bool waitForOpen, bool openPaused);
