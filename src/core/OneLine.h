// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// What stands before the first carriage return or line feed: the note holds one line.
QString firstLine(const QString &text);
