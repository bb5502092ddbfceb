// SPDX-License-Identifier: MIT
#pragma once

#include "NoteSettings.h"

#include <QHash>
#include <QString>
#include <QStringList>

class QDateTime;

// Where the note keeps what it holds when its settings file cannot be saved as the system ends it
// (a log-off, a shutdown, a lost display, a signal) or as it is closed: a file of the settings
// file's own form, so that it can be read, or copied over the settings file to take it back.
//
// One file per settings file, named from that file's path, so that two notes never write each
// other's: "Pinlet-rescue-" and the first 16 hexadecimal digits of the SHA-256 of the path,
// ".ini". Its first lines name the settings file. A rescue file that this object did not write
// is never written over, whatever it holds: the user may not have seen it yet, and what the note
// holds now may be older (a note started again from the settings file it could not save to).
// The next one takes a number after it ("-2", "-3", ...).
//
// Each file is written whole or not at all (a temporary file renamed over it) and readable by its
// user alone.
class RescueFiles
{
public:
    explicit RescueFiles(const QString &folder);

    QString folder() const { return m_folder; }

    struct Kept {
        QString path;        // the file written
        QString errorString; // why nothing was written
        explicit operator bool() const { return errorString.isEmpty(); }
    };
    // Keeps `settings` for the settings file at `settingsPath`, as the note holds it at `when`.
    Kept keep(const QString &settingsPath, const NoteSettings &settings, const QDateTime &when);

    // The file this object last wrote for that settings file, if any.
    QString keptFor(const QString &settingsPath) const { return m_kept.value(settingsPath); }

    // The rescue files of that settings file that were written after it last changed (all of them
    // when it is missing), oldest first: what the note holds from it is older than they are.
    QStringList newerThanSettings(const QString &settingsPath) const;

    // The first part of the rescue files' names of that settings file.
    static QString baseName(const QString &settingsPath);

private:
    QString m_folder;
    QHash<QString, QString> m_kept; // settings path -> the file written for it
};
