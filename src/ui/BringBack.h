#pragma once

class QWidget;

// Shows a window of the program restored, in front and active: hidden or minimised, it comes
// back as the user left it before.
void bringBack(QWidget *window);

// Minimises a window. Wayland lets a program minimise its window but not bring it back, and
// never says whether it is minimised: the window keeps a mark until it is brought back here or
// becomes active (the user restored it).
void minimise(QWidget *window);

// Whether a window is minimised, as far as the platform tells.
bool isMinimised(const QWidget *window);
