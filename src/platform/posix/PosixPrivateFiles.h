// SPDX-License-Identifier: MIT
#pragma once

#include "FileDescriptor.h"

#include <QByteArray>
#include <QString>

// The user's own folders and small files, where the channel and the lock keep what only the user
// may reach.

// A path as the user reads it.
QString shownPath(const QByteArray &path);
// Whether a QString names the path exactly (its bytes survive decoding and encoding).
bool decodesExactly(const QByteArray &path);
// A folder that is the user's alone: a real folder (not a link), owned by the user, that no one
// else can enter, list or write. Says why not otherwise.
bool isPrivateFolder(const QByteArray &path, QString *why);
// Makes the folder, or takes the one there, where it is the user's alone.
bool makePrivateFolder(const QByteArray &path, QString *why);
// The session's runtime folder (XDG_RUNTIME_DIR) where it is set, private and named exactly.
QByteArray runtimeFolder(QString *why);
// A file of a few bytes (a path, an address), without following a link; empty when unread.
QByteArray readSmallFile(const QByteArray &path);
// A new file of the user's alone, holding `content`, in place of whatever stood at `path`: made
// under another name beside it and renamed over it, so that no one finds it half written and
// whoever held the old one holds nothing found at `path` now. Open for reading and writing; not
// open, and the reason, where the folder does not allow it.
FileDescriptor replaceWithPrivateFile(const QByteArray &path, const QByteArray &content,
                                      QString *why);
