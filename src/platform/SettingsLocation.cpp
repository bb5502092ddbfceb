// SPDX-License-Identifier: MIT
#include "SettingsLocation.h"

#include "ConfigFolder.h"
#include "core/NoteSettings.h"
#include "core/SettingsLog.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStringList>

#include <utility>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

namespace
{

#ifndef PINLET_SETTINGS_IN_CONFIG
#define PINLET_SETTINGS_IN_CONFIG 0
#endif
constexpr bool kInstalledBuild = PINLET_SETTINGS_IN_CONFIG != 0;

const QString kConfigSubfolder = QStringLiteral("Pinlet");

// The path with its longest existing part resolved to the real folder. The note's identity is
// taken from the file's real path; a configuration folder behind a link (dotfiles kept elsewhere)
// then gives the same identity before the first save has made Pinlet's folder and after.
QString resolvedAsFarAsItExists(const QString &path)
{
    QString existing = QDir::cleanPath(path);
    QStringList missing;
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        const QString parent = info.path();
        if (parent == existing)
            return path;
        missing.prepend(info.fileName());
        existing = parent;
    }
    const QString real = QFileInfo(existing).canonicalFilePath();
    if (real.isEmpty())
        return path;
    return missing.isEmpty() ? real : real + u'/' + missing.join(u'/');
}

} // namespace

SettingsLocation settingsLocationFor(const ProgramFolder &programFolder, bool installedBuild,
                                     bool programFolderWritable, const QString &configFolder)
{
    const QFileInfo besideProgram(programFolder.path + u'/' + NoteSettingsFile::fileName);
    // A file there (or a link to one not there yet) says the folder is a portable one.
    const bool fileBesideProgram = besideProgram.exists() || besideProgram.isSymLink();
    if (!installedBuild && (fileBesideProgram || programFolderWritable)) {
        return {programFolder.path + u'/' + NoteSettingsFile::fileName,
                programFolder.shownAs + u'/' + NoteSettingsFile::fileName, false};
    }
    const QString inConfig =
        configFolder + u'/' + kConfigSubfolder + u'/' + NoteSettingsFile::fileName;
    return {resolvedAsFarAsItExists(inConfig), QDir::toNativeSeparators(inConfig), true};
}

QString xdgFolderFor(const QByteArray &variableValue, const QByteArray &home,
                     const QString &accountHome, const QString &underHome)
{
    // The XDG rules: a relative path in the variable is ignored, as if it were not set.
    const QString given = QFile::decodeName(variableValue);
    if (!given.isEmpty() && QDir::isAbsolutePath(given))
        return QDir::cleanPath(given);
    const QString homeFolder = QFile::decodeName(home);
    const QString base =
        !homeFolder.isEmpty() && QDir::isAbsolutePath(homeFolder) ? homeFolder : accountHome;
    return QDir::cleanPath(base + u'/' + underHome);
}

QString xdgFolder(const char *variable, const QString &underHome)
{
#ifdef Q_OS_WIN
    Q_UNUSED(variable);
    Q_UNUSED(underHome);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#else
    // Without HOME (a service, env -i) the account's own home folder is the user's.
    QString accountHome;
    if (const passwd *account = ::getpwuid(::geteuid()); account && account->pw_dir)
        accountHome = QFile::decodeName(account->pw_dir);
    return xdgFolderFor(qgetenv(variable), qgetenv("HOME"), accountHome, underHome);
#endif
}

const SettingsLocation &settingsLocation()
{
    static const SettingsLocation location = [] {
        const ProgramFolder folder = programFolder();
        const bool installed = kInstalledBuild || installedCopy(folder);
        QString reason;
        const bool writable = !installed && programFolderWritable(folder, &reason);
        SettingsLocation found =
            settingsLocationFor(folder, installed, writable, userConfigFolder());
        if (!installed && found.inConfigFolder)
            qCWarning(lcSettings).noquote()
                << "the program's folder" << QDir::toNativeSeparators(folder.shownAs)
                << "cannot be written (" + reason + "): the settings are kept in" << found.shownAs;
        return found;
    }();
    return location;
}

bool makeSettingsFolder(const QString &settingsPath, QString *error)
{
    const QString folder = QFileInfo(settingsPath).absolutePath();
    QStringList toMake;
    for (QString f = folder; !QFileInfo::exists(f) && !QDir(f).isRoot(); f = QFileInfo(f).path())
        toMake.prepend(f);
    for (const QString &f : std::as_const(toMake)) {
        // The configuration folders the XDG rules name are the user's alone; so is the memo.
        if (!QDir().mkdir(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            qCWarning(lcSettings) << "could not make the settings folder" << f;
            if (error)
                *error = f;
            return false;
        }
    }
    if (!QFileInfo(folder).isDir()) {
        if (error)
            *error = folder + QStringLiteral(" is not a folder");
        return false;
    }
    return true;
}
