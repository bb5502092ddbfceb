// SPDX-License-Identifier: MIT
#pragma once

#include <QFileInfo>
#include <QString>

class QFile;

// Puts a finished file in the place of another so that whatever stood there is handed back, not
// dropped: a write another program made between the last read and this moment can still be
// merged in. Each system gets as close to that as it allows (platform/posix/PosixFileExchange.cpp,
// and platform/windows/WindowsFileExchange.cpp).
struct FileExchanged {
    enum class Outcome {
        Exchanged, // `from` now holds what stood at `to`: read it, then remove it
        Created,   // nothing stood at `to`
        Replaced,  // what stood at `to` is gone unseen (a file system that swaps nothing)
        Failed,
    };
    Outcome outcome = Outcome::Failed;
    QString errorString;
};

FileExchanged exchangeFile(const QString &from, const QString &to);

// Flushes an open file's data to the disk before it takes the old one's place: after a power
// loss the file is the old one or the new one, never an empty one.
bool flushToDisk(QFile &file);

// Keeps a file the note has just made to its user, since it holds the user's words: mode 0600 on
// Linux; on Windows an access list for the owner, SYSTEM and the Administrators, with nothing the
// folder would pass on to it (platform/posix/PosixPrivateFile.cpp,
// platform/windows/WindowsPrivateFile.cpp). A file it is to take the place of (`replaced`, where
// one stands) hands it its own permissions instead: a choice the user made stays. A refusal is
// logged with its reason; the file is written all the same.
void makeFilePrivate(QFile &file, const QFileInfo &replaced = QFileInfo());
