// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The user-only place where the note's local socket listens (the lock that says which note runs
// on a settings file is in NoteLock.h).

// The name a local socket of the note called `name` listens under, in a place only the user can
// reach and short enough for a socket's address. Empty, and the reason, where no such place can
// be had.
QString channelServerName(const QString &name, QString &error);

// Why a socket could not listen at `serverName` where the folder's state says it (the folder is
// full); empty otherwise.
QString channelFolderProblem(const QString &serverName);
