// SPDX-License-Identifier: MIT
#include "RescueFiles.h"

#include "IniFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace
{
const QLatin1String kSuffix(".ini");
// Rescue files of one settings file before the note gives up looking for a free name.
constexpr int kMostFiles = 1000;

// The settings file as the note reaches it: the same file however the path was written.
QString absolute(const QString &settingsPath)
{
    return QFileInfo(settingsPath).absoluteFilePath();
}

QByteArray rescueBytes(const QString &settingsPath, const NoteSettings &settings,
                       const QDateTime &when)
{
    // Comments: the settings file's reader passes over them, so the file reads as a settings file.
    const QString header =
        QStringLiteral("; Pinlet: the note of %1, kept here at %2 because that file could not be "
                       "saved.\n; To take it back, copy this file over that one while no note "
                       "runs on it.\n")
            .arg(QDir::toNativeSeparators(absolute(settingsPath)), when.toString(Qt::ISODate));
    IniDocument document = IniDocument::fromBytes(header.toUtf8());
    NoteSettingsFile::write(document, settings);
    return document.toBytes();
}

} // namespace

RescueFiles::RescueFiles(const QString &folder) : m_folder(folder) {}

QString RescueFiles::baseName(const QString &settingsPath)
{
    const QByteArray digest =
        QCryptographicHash::hash(absolute(settingsPath).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("Pinlet-rescue-") + QString::fromLatin1(digest.left(8).toHex());
}

RescueFiles::Kept RescueFiles::keep(const QString &settingsPath, const NoteSettings &settings,
                                    const QDateTime &when)
{
    Kept kept;
    if (!QDir().mkpath(m_folder)) {
        kept.errorString =
            QStringLiteral("cannot make the folder %1").arg(QDir::toNativeSeparators(m_folder));
        return kept;
    }
    // This run's own file holds an older state of the same note: the new one takes its place.
    QString path = m_kept.value(settingsPath);
    if (path.isEmpty()) {
        const QString base = m_folder + u'/' + baseName(settingsPath);
        for (int number = 1; number <= kMostFiles && path.isEmpty(); ++number) {
            const QString candidate =
                base + (number == 1 ? QString() : QStringLiteral("-%1").arg(number)) + kSuffix;
            if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
                path = candidate;
        }
        if (path.isEmpty()) {
            kept.errorString =
                QStringLiteral("%1 rescue files of this note are kept already").arg(kMostFiles);
            return kept;
        }
    }
    // The settings file's own save: a new file beside, made the user's alone, flushed, and put in
    // place whole, so a rescue half written never stands.
    const IniFile::Saved saved =
        IniFile::saveBytes(path, rescueBytes(settingsPath, settings, when));
    if (!saved) {
        kept.errorString = saved.errorString;
        return kept;
    }
    m_kept.insert(settingsPath, path);
    kept.path = path;
    return kept;
}

QStringList RescueFiles::newerThanSettings(const QString &settingsPath) const
{
    const QFileInfo settingsFile(settingsPath);
    const QString base = baseName(settingsPath);
    QFileInfoList found =
        QDir(m_folder).entryInfoList({base + u'*' + kSuffix}, QDir::Files | QDir::Hidden);
    // "-12" must not pass for a file of another note: only the base, or the base and a number.
    found.removeIf([&base](const QFileInfo &file) {
        const QString rest = file.completeBaseName().mid(base.size());
        bool isNumber = false;
        return !rest.isEmpty() &&
               !(rest.startsWith(u'-') && (rest.mid(1).toInt(&isNumber), isNumber));
    });
    if (settingsFile.exists()) {
        const QDateTime changed = settingsFile.lastModified();
        found.removeIf(
            [&changed](const QFileInfo &file) { return file.lastModified() <= changed; });
    }
    std::sort(found.begin(), found.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    QStringList paths;
    for (const QFileInfo &file : found)
        paths << file.absoluteFilePath();
    return paths;
}
