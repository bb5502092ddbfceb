// SPDX-License-Identifier: MIT
#include "PosixLockHolder.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>

// Matches the open file against each line of /proc/locks and returns the first holder found, whose
// user is the owner of its /proc folder.
std::optional<LockHolder> lockHolder(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    char device[64];
    // Shaped as /proc/locks names a file: major and minor in hex, then the inode in decimal.
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; "1: -> FLOCK ..." waits for one.
        char kind[16] = {}, access[16] = {}, mode[16] = {}, where[64] = {};
        long long program = 0;
        // Skips waiting entries, lines that do not parse, other files and non-positive process
        // ids.
        if (line.find("->") != std::string::npos ||
            std::sscanf(line.c_str(), "%*d: %15s %15s %15s %lld %63s", kind, access, mode, &program,
                        where) != 5 ||
            std::strcmp(where, device) != 0 || program <= 0)
            continue;
        struct stat process;
        const std::string folder = "/proc/" + std::to_string(program);
        // A holder whose /proc folder cannot be read ends the search with nothing.
        if (::stat(folder.c_str(), &process) != 0)
            return std::nullopt;
        return LockHolder{process.st_uid, program};
    }
    return std::nullopt;
}
