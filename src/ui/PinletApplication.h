// SPDX-License-Identifier: MIT
#pragma once

#include "StartSteps.h"

#include <QApplication>

// The application object: an error that escapes an event handler ends in the general error box
// instead of ending the program. It also tells the steps of a start, where asked to (StartSteps).
class PinletApplication : public QApplication
{
public:
    PinletApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

private:
    StartSteps m_startSteps;
};
