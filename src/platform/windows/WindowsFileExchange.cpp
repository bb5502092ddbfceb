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
