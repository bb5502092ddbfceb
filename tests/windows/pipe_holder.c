// SPDX-License-Identifier: MIT
// Another program that makes a named pipe under the note's name, open to everyone, before the
// note does or beside the note's own instances: it takes every connection and never answers.
// Says "ready" once the pipe is there, then runs until it is killed.
//   pipe_holder.exe NAME
// With --first-instance-honoured, says by its exit code whether the system refuses a pipe made
// as the first instance where one of that name exists (0), as Windows does, or makes it (1).
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

static int firstInstanceHonoured(const wchar_t *name)
{
    HANDLE held = CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                   PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, NULL);
    if (held == INVALID_HANDLE_VALUE)
        return 2;
    HANDLE first = CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                    PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 4096,
                                    4096, 0, NULL);
    return first == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED ? 0 : 1;
}

int wmain(int argc, wchar_t **argv)
{
    if (argc == 3 && wcscmp(argv[1], L"--first-instance-honoured") == 0)
        return firstInstanceHonoured(argv[2]);
    if (argc != 2) {
        fputs("usage: pipe_holder NAME\n", stderr);
        return 2;
    }
    int announced = 0;
    for (;;) {
        HANDLE pipe = CreateNamedPipeW(argv[1], PIPE_ACCESS_DUPLEX,
                                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                       PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, NULL);
        if (pipe == INVALID_HANDLE_VALUE) {
            fprintf(stderr, "cannot make the pipe: error %lu\n", GetLastError());
            return 1;
        }
        if (!announced) {
            puts("ready");
            fflush(stdout);
            announced = 1;
        }
        // Each connection is kept, unanswered, and the next instance waits for the next start.
        ConnectNamedPipe(pipe, NULL);
    }
}
