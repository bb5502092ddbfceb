// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QRect>

class QWidget;

// The work areas of the displays, in the order the desktop lists them.
QList<QRect> displayWorkAreas();

// Shows a window of the program restored, in front and active: hidden or minimised, it comes
// back as the user left it before; where no display shows it (its display is gone), it comes
// onto the displays as the note does at its start.
void bringBack(QWidget *window);

// Minimises a window. Wayland lets a program minimise its window but not bring it back, and
// never says whether it is minimised: the window keeps a mark until it is brought back here or
// becomes active (the user restored it).
void minimise(QWidget *window);

// Whether a window is minimised, as far as the platform tells.
bool isMinimised(const QWidget *window);
