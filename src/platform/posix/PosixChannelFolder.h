// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// A folder of the user's alone for the channel's socket and for a lock that cannot lie beside its
// settings file: the runtime folder where a socket's address of `leaf` more bytes fits in it, else
// a short one of the user's own in the temporary folder. Empty, and the reason, where neither can
// be had.
QByteArray channelFolder(qsizetype leaf, QString *why);
