#pragma once
// The panel player's application icon (a play sign on a round badge),
// drawn in code. Any thread: it is a QImage.

#include <QImage>

// The icon at size x size pixels, premultiplied ARGB.
QImage AppIconImage(int size = 32);
