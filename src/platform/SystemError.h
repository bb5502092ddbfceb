// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The system's own words for an error code, in the user's language: one home for every platform
// file that reports why a call failed.
#ifdef Q_OS_WIN
#include <windows.h>

inline QString systemError(DWORD code)
{
    wchar_t *text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString message =
        text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("error %1").arg(code);
    LocalFree(text);
    return message;
}
#else
#include <cstring>

inline QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}
#endif
