// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <stdexcept>

// An error that a handler cannot handle itself: it ends in the general error box with this
// message, and the program goes on.
class PinletError : public std::runtime_error
{
public:
    explicit PinletError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
