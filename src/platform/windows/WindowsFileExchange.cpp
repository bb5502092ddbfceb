// SPDX-License-Identifier: MIT
// Part of core (see FileExchange.h): the new file takes the old one's name in one rename that
// replaces it, so that the name always holds a whole file, even for a process killed in between;
// the old file is kept by a second name (a hard link) made just before, which is what the note
// reads back and merges in. ReplaceFileW is no such rename: it moves the old file to its backup
// name first and the new one into place after, and a kill between the two left no file at all.
#include "core/FileExchange.h"

#include "platform/SystemError.h"
#include "platform/windows/WindowsPath.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <windows.h>

namespace
{

QString lastErrorText()
{
    return systemError(GetLastError());
}

std::wstring native(const QString &path)
{
    return win32Path(path);
}

// Why `to` cannot be replaced now, before anything is made for it; empty where it can, or is
// not there. A rename onto a read-only file fails, and so does one onto a file another program
// (a sync tool, a virus scanner) holds open without letting others delete it: the hard link made
// for the old file could then not be removed either, and every try would leave one behind.
QString whyNotReplaceable(const std::wstring &to)
{
    const DWORD attributes = GetFileAttributesW(to.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return {};
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return QStringLiteral("the file is read-only");
    HANDLE probe =
        CreateFileW(to.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return {};
    }
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION)
        return QStringLiteral("another program holds the file open: %1").arg(systemError(code));
    return {}; // the rename says what it finds
}

} // namespace

FileExchanged exchangeFile(const QString &from, const QString &to)
{
    // The new file took the old one's attributes; a read-only one could not be removed after a
    // failure, and copies would pile up beside the file.
    const auto removable = qScopeGuard([&from] {
        const std::wstring name = native(from);
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesW(name.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    });
    if (const QString why = whyNotReplaceable(native(to)); !why.isEmpty())
        return {FileExchanged::Outcome::Failed, why};
    const QString kept = from + QStringLiteral(".replaced");
    for (int round = 0; round < 2; ++round) {
        QFile::remove(kept);
        if (!CreateHardLinkW(native(kept).c_str(), native(to).c_str(), nullptr)) {
            const DWORD linkError = GetLastError();
            if (linkError == ERROR_FILE_NOT_FOUND) {
                // Nothing at `to`: moved there unless a file appeared meanwhile, then again.
                if (MoveFileExW(native(from).c_str(), native(to).c_str(), MOVEFILE_WRITE_THROUGH))
                    return {FileExchanged::Outcome::Created, {}};
                if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS)
                    return {FileExchanged::Outcome::Failed, lastErrorText()};
                continue;
            }
            // A file system without hard links (FAT on a stick): the old file goes unseen.
            if (MoveFileExW(native(from).c_str(), native(to).c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return {FileExchanged::Outcome::Replaced, {}};
            return {FileExchanged::Outcome::Failed, lastErrorText()};
        }
        if (!MoveFileExW(native(from).c_str(), native(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            FileExchanged failed{FileExchanged::Outcome::Failed, lastErrorText()};
            DeleteFileW(native(kept).c_str());
            return failed;
        }
        // `from` is free now: the old file takes that name, where the caller reads it.
        if (MoveFileExW(native(kept).c_str(), native(from).c_str(), 0))
            return {FileExchanged::Outcome::Exchanged, {}};
        DeleteFileW(native(kept).c_str());
        return {FileExchanged::Outcome::Replaced, {}};
    }
    return {FileExchanged::Outcome::Failed, QStringLiteral("the file kept changing")};
}

bool flushToDisk(QFile &file)
{
    // Qt keeps the file's Windows handle to itself (handle() is -1 for a file opened by name), and
    // FlushFileBuffers writes out the file's cached data whichever handle asks for it.
    HANDLE handle = CreateFileW(native(file.fileName()).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool flushed = FlushFileBuffers(handle) != 0;
    CloseHandle(handle);
    return flushed;
}
