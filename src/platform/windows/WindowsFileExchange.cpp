// SPDX-License-Identifier: MIT
// Part of core (see FileExchange.h): ReplaceFileW moves the file it replaces to a backup name,
// which is what the note reads back and merges in.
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
        if (ReplaceFileW(native(to).c_str(), native(from).c_str(), native(kept).c_str(),
                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
            // What stood at `to` is at `kept`; the caller reads it at `from`.
            if (MoveFileExW(native(kept).c_str(), native(from).c_str(), 0))
                return {FileExchanged::Outcome::Exchanged, {}};
            return {FileExchanged::Outcome::Replaced, {}};
        }
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return {FileExchanged::Outcome::Failed, lastErrorText()};
        // Nothing at `to`: moved there unless a file appeared meanwhile, then swapped again.
        if (MoveFileExW(native(from).c_str(), native(to).c_str(), MOVEFILE_WRITE_THROUGH))
            return {FileExchanged::Outcome::Created, {}};
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS)
            return {FileExchanged::Outcome::Failed, lastErrorText()};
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
