// SPDX-License-Identifier: MIT
#pragma once

#include "core/PinletError.h"

#include <QString>

#include <exception>

// The program's one general error box: the error icon, one OK button and the message with its
// closing full stop. The program goes on afterwards.
void showErrorBox(const QString &message);

// Runs a handler that can fail and shows what it throws in the general error box.
template <typename Handler> void runHandler(Handler &&handler)
{
    try {
        handler();
    } catch (const PinletError &error) {
        showErrorBox(error.message());
    } catch (const std::exception &error) {
        showErrorBox(QString::fromLocal8Bit(error.what()));
    }
}
