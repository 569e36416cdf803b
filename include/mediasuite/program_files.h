#pragma once
// The running program's folder (AppPath: where the players look for their
// "LibAV" folder) and file sizes (FileSizeOf), for applications that keep
// files beside the program.

#include "platform/app_files.h"
