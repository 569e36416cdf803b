#pragma once
// Every component of the suite but the Qt widget (qt_player_widget.h).

#include "mediasuite/base.h"
#include "mediasuite/bitmap.h"
#include "mediasuite/bitmap_player.h"
#include "mediasuite/frame_grab.h"
#include "mediasuite/logger.h"
#include "mediasuite/media_info.h"
#include "mediasuite/memory_access.h"
#include "mediasuite/player.h"
#include "mediasuite/sdl_player.h"
#include "mediasuite/version.h"
