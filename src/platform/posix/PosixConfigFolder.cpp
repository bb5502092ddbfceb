#include "../ConfigFolder.h"

#include <QStandardPaths>

QString userConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

bool installedCopy(const ProgramFolder &)
{
    // The Debian package says so at build time (PINLET_SETTINGS_IN_CONFIG).
    return false;
}
