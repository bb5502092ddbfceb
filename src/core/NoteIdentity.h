// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// The name under which the note of one settings file is reached, made from what identifies the
// file byte for byte (its device and inode, or its real path's bytes; never a decoded name, which
// could make two folders one). Hashed, so that the name is short enough for a socket's address
// and tells nothing of the path.
QString noteChannelName(const QByteArray &identity);
