#pragma once
// TPlayerWidget is public (mediasuite/qt_player_widget.h).
#include "mediasuite/qt_player_widget.h"
