// SPDX-License-Identifier: MIT
#include "../ProgramFolder.h"

#include "../SystemError.h"
#include "WindowsPath.h"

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

bool programFolderWritable(const ProgramFolder &folder, QString *reason)
{
    // QFileInfo::isWritable reads the read-only attribute, which a folder's access list, a
    // read-only medium or share and "C:\Program Files" all leave off: a portable copy took such a
    // folder for its own and never saved. A file is made there instead, and goes when closed.
    DWORD failure = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString probe = QStringLiteral("%1/Pinlet-write-test-%2-%3.tmp")
                                  .arg(folder.path)
                                  .arg(GetCurrentProcessId())
                                  .arg(attempt);
        HANDLE file = CreateFileW(
            win32Path(probe).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        failure = GetLastError();
        // One left by a copy that was killed while it looked (its process id came back).
        if (failure != ERROR_FILE_EXISTS && failure != ERROR_ALREADY_EXISTS)
            break;
    }
    if (reason)
        *reason = systemError(failure);
    return false;
}
