// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// What tells one file from another that took its name: a file renamed into place may keep the
// size and the times of the one before it. The inode where the system has one; empty elsewhere,
// or when the file cannot be looked at.
QString fileIdentityOf(const QString &path);
