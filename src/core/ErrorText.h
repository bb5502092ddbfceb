// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The text of the general error box: the message, with a full stop added when its last
// character comes after "." in the character table.
QString errorBoxText(const QString &message);
