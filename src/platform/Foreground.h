// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// Gives the window `nativeWindow` (QWidget::winId()) the keys, where the system keeps them with
// the program the user works in unless that program hands them over (Windows' foreground lock:
// the show key pressed, or --show typed, while another program has the focus). Does nothing where
// the window system hands them over when the window is activated (X11).
void takeForeground(quintptr nativeWindow);
