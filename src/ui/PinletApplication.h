// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

// The application object: an error that escapes an event handler ends in the general error box
// instead of ending the program.
class PinletApplication : public QApplication
{
public:
    PinletApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
