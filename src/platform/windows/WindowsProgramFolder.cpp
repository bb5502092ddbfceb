// SPDX-License-Identifier: MIT
#include "../ProgramFolder.h"

#include <QDir>

#include <qt_windows.h>

#include <vector>

ProgramFolder programFolder()
{
    // Found before the application exists too (the note's start asks first, and --help shows
    // where the settings file lies), which Qt's applicationDirPath() is not: it was empty there,
    // and a portable note took itself for one in a folder it may not write. Windows names files
    // in UTF-16, which a QString holds exactly.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            const QString executable = QDir::fromNativeSeparators(
                QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(length)));
            const QString folder = executable.left(executable.lastIndexOf(u'/'));
            return {folder, folder};
        }
        buffer.resize(buffer.size() * 2); // a long path (\\?\...) was cut short
    }
}
