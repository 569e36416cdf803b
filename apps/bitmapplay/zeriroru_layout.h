#pragma once
// Where the controls of the bitmap player's window sit for a client area
// of a given size, and where a picture goes inside an image control. Pure
// functions (no Qt): the window places its controls with them, and the
// window tests find the controls in screenshots with them.
//
// The window's client area starts at 530 x 688. Image1 keeps its height and
// follows the width; Image2 grows in both directions; Image3, the position
// bar, the buttons and the labels keep their distance from the bottom.

#include "mediasuite/bitmap.h"

inline constexpr int kClientWidth = 530;
inline constexpr int kClientHeight = 688;

struct TZERiroruLayout {
  TRect Image1, Image2, Image3, TrackBar1;
  TRect Buttons[4];  // Open, Pause, Step, Stop
  TRect Label1, Label2;
};

TZERiroruLayout ZERiroruLayout(int clientWidth, int clientHeight);

// The picture's rectangle inside an image of width x height: as high as the
// image and width := nearest integer of height x aspect with the lowest bit
// cleared; when that is wider than the image, as wide as the image and
// height := nearest integer of width / aspect, lowest bit cleared; centred.
TRect FitPicture(int width, int height, float aspect);
