// SPDX-License-Identifier: MIT
#pragma once

#include "ProgramFolder.h"

#include <QString>

// Where the note's settings file lies. A portable folder keeps it beside the program, as it always
// has; a program installed for all users keeps it in the user's configuration folder
// ($XDG_CONFIG_HOME/Pinlet), since its own folder belongs to the system and to every user alike.
struct SettingsLocation {
    QString path;    // the file as the program opens it
    QString shownAs; // the file as the user is shown it
    bool inConfigFolder = false;
};

// The rule. A build made for installing (the CMake option PINLET_SETTINGS_IN_CONFIG, on in the
// package) always takes the configuration folder, also when run as root, who could write into
// the program's folder. Any other build takes it when the program's folder holds no settings file
// and the user cannot write there: installed by hand for all users. `configFolder` is the user's
// configuration folder, without Pinlet's own folder.
SettingsLocation settingsLocationFor(const ProgramFolder &programFolder, bool installedBuild,
                                     bool programFolderWritable, const QString &configFolder);

// A folder of the XDG rules: `variableValue` (XDG_CONFIG_HOME, XDG_STATE_HOME) where it is an
// absolute path, else `underHome` in HOME, or in the account's home folder where HOME is not an
// absolute path either.
QString xdgFolderFor(const QByteArray &variableValue, const QByteArray &home,
                     const QString &accountHome, const QString &underHome);
// The same for this process: xdgFolder("XDG_CONFIG_HOME", ".config").
QString xdgFolder(const char *variable, const QString &underHome);

// The location of this run, decided once.
const SettingsLocation &settingsLocation();

// Makes the folder a settings file is to be saved in, when it is not there yet: Pinlet's folder
// in the user's configuration folder is made at the first save, readable by the user alone (its
// file holds the memo). Returns false, with the folder that could not be made in `error`, when
// that fails.
bool makeSettingsFolder(const QString &settingsPath, QString *error = nullptr);
