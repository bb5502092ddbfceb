// SPDX-License-Identifier: MIT
// Part of core (see FileExchange.h): the new file takes the old one's name in one rename that
// replaces it, so that the name always holds a whole file, even for a process killed in between;
// the old file is kept by a second name (a hard link) made just before, which is what the note
// reads back and merges in. ReplaceFileW is no such rename: it moves the old file to its backup
// name first and the new one into place after, and a kill between the two left no file at all.
#include "core/FileExchange.h"

#include <QDir>
#include <QFile>

#include <windows.h>

namespace
{

QString lastErrorText()
{
    return QString::fromStdWString(std::to_wstring(GetLastError()));
}

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

} // namespace

FileExchanged exchangeFile(const QString &from, const QString &to)
{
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
