#pragma once
// The Qt main-thread hooks are public (mediasuite/qt_player_widget.h).
#include "mediasuite/qt_player_widget.h"
