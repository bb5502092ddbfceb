// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The note's tooltip: the gestures, the show/hide key for the given digit and the close key,
// six lines joined by CR LF.
QString noteHint(const QString &toggleNum);
