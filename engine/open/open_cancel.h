#pragma once
// Cancelling a pending open: Stop, a new open and the destructor end an open
// that is blocked in the network or in the system's open call, and wait
// until its open phase has given up.
//
// Threads: any thread but the read thread of the open being cancelled;
// WaitForCancelledOpen on the main thread serves marshalled calls while it
// waits. Each step takes the opener's opening lock for a moment; nothing is
// called out under it but the I/O timer's cancel.

class TInputOpener;

// Ends a pending open: the I/O timer is cancelled and the opening video
// state's abort flag set, so the interrupt callback ends its blocking call;
// a reader blocked in opening a FIFO gets a writer for a moment.
void CancelPendingOpen(TInputOpener& opener);
// Whether the open phase of the opening video state has not decided yet.
bool OpenPhasePending(TInputOpener& opener);
// Cancels the pending open and waits until its open phase has given up (the
// failure is then on its way to OnOpenFailed); on the main thread it serves
// marshalled calls meanwhile.
void WaitForCancelledOpen(TInputOpener& opener);
