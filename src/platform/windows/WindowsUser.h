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

// Whether the file or other object `object` is owned by this program's user. False where its
// owner cannot be read.
bool ownedByCurrentUser(HANDLE object);

// Whether the access list of the file `object` (open with READ_CONTROL) lets in anyone but this
// program's user, SYSTEM and the Administrators: a file made by an earlier version, or copied in,
// that took its folder's list. True where the list cannot be read.
bool openToOthers(HANDLE object);

// A security descriptor owned by this program's user whose access list admits that user alone,
// for the note's pipe; LocalFree() it. Null where it cannot be made.
PSECURITY_DESCRIPTOR userOnlySecurityDescriptor();

// The same for a file the note makes, which also admits SYSTEM and the Administrators, as the
// user's own profile does (backups, the administrator's repairs): what a mode of 0600 is on
// Linux. The folder's inherited entries (every user of C:\Pinlet) are kept out.
PSECURITY_DESCRIPTOR privateFileSecurityDescriptor();
