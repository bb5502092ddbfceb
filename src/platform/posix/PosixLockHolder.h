// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <optional>
#include <sys/types.h>

// The user id and program id of a program holding a lock on the file open at `fd`, from the
// kernel's list of locks; nothing where the list does not name it (no /proc, another PID
// namespace).
struct LockHolder {
    uid_t user;
    qint64 program;
};
std::optional<LockHolder> lockHolder(int fd);
