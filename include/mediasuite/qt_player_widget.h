#pragma once
// The Qt player widget, TPlayerWidget: create it, show it, Open(file). It
// owns its TRIZovedi (Player()), installs the main-thread hooks on Qt's
// event loop once per process, and lets go of its window safely. For a
// player the application owns itself: TVideoWidget (the native surface
// only) and EnsureQtMainThreadHooks (qt_main_thread.h).

#include "mediasuite/sdl_player.h"
#include "qtwidget/player_widget.h"
#include "qtwidget/qt_main_thread.h"
#include "qtwidget/video_widget.h"
