// SPDX-License-Identifier: MIT
// Part of core (see core/FileExchange.h).
#include "core/FileExchange.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPrivateFile, "pinlet.files")

void makeFilePrivate(QFile &file, const QFileInfo &replaced)
{
    // Takes the permissions of the file it replaces when there is one, else read and write for the
    // owner alone; a failure is only logged and the file keeps what it has.
    if (!file.setPermissions(replaced.exists() ? replaced.permissions()
                                               : QFile::ReadOwner | QFile::WriteOwner))
        qCWarning(lcPrivateFile, "cannot keep %s to its user: %s", qPrintable(file.fileName()),
                  qPrintable(file.errorString()));
}
