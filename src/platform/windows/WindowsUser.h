// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <windows.h>

// Who this program runs as, and who another program runs as: what keeps the note's channel and
// files to their user on a PC that several people use.

// The user's security identifier as text ("S-1-5-21-..."); empty where the token cannot be read.
QString currentUserSid();

// The session the program runs in: each log-on (and each remote desktop) has its own.
DWORD currentSessionId();

// Whether the program `processId` runs as this program's user. False where it cannot be told
// (the process is gone, or is another user's and keeps its token to itself).
bool processIsCurrentUsers(DWORD processId);

// A security descriptor whose access list admits this program's user alone (and owned by that
// user), for a file or a pipe the note makes; LocalFree() it. Null where it cannot be made.
PSECURITY_DESCRIPTOR userOnlySecurityDescriptor();
