// SPDX-License-Identifier: MIT
#include "NoteIdentity.h"

#include <QCryptographicHash>

QString noteChannelName(const QByteArray &identity)
{
    // 64 bits tell a user's few notes apart and keep the socket's address short.
    const QByteArray hash = QCryptographicHash::hash(identity, QCryptographicHash::Sha256);
    return QStringLiteral("pinlet-") + QString::fromLatin1(hash.toHex().left(16));
}
