#pragma once

class QWidget;

// Shows a window of the program restored, in front and active: hidden or minimised, it comes
// back as the user left it before.
void bringBack(QWidget *window);
