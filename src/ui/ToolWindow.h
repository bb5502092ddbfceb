// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// A tool window of the note: a short caption bar with only the close box, a fixed size, above
// other windows. Centred on the screen the first time it is shown; afterwards it comes back
// where the user left it. Escape closes it, as it closes such windows everywhere. Closing it
// hides it, and what its showing allocated and freed goes back to the system.
class ToolWindow : public QWidget
{
    Q_OBJECT
public:
    ToolWindow(const char *name, const QString &caption, QSize clientSize);

    // Shown, restored when minimised, in front and active.
    void bringUp();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_placed = false;
};
