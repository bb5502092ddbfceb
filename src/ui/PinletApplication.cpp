// SPDX-License-Identifier: MIT
#include "PinletApplication.h"

#include "ErrorBox.h"
#include "platform/FileSizeLimit.h"

PinletApplication::PinletApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    reportFileSizeLimitAsWriteError();
}

bool PinletApplication::notify(QObject *receiver, QEvent *event)
{
    // Seen before delivery, so the start steps see the event even when its handler throws.
    m_startSteps.seen(receiver, event);
    bool handled = false;
    // A throwing handler ends in the error box, and handled stays false.
    runHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
