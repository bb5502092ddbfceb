// SPDX-License-Identifier: MIT
// A hostile neighbour of the note's pipe: another program of the same user that connects to the
// note's channel and misbehaves in one way (MODE):
//   silent COUNT   a crowd: COUNT connections, a thread each, that never say a word. Until its
//                  first connection each tries again at once, whether the pipe is busy or not
//                  there yet; let go by the note, it connects again once an instance is free.
//                  Says "waiting" once its threads run, then how many connections it has made;
//                  runs until it is killed.
//   flood COUNT    sends a mebibyte without a line's end
//   churn COUNT    connects and disconnects, as fast as it can
//   hangup COUNT   sends a line and closes before the answer
//   deaf COUNT     sends a line and never reads the answer, the connection left open (the last
//                  256 of them)
//   pipe_neighbour.exe MODE NAME COUNT
// The last four make COUNT rounds, a new connection each, saying every 50 rounds how many
// connected, and end. The line they send is "ping", which changes nothing in the note. Every mode
// says "ready" once its first connection is made.
//   pipe_neighbour.exe handles PID
// says how many handles the program PID holds open.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

// How long a connect waits for a busy pipe before it tries again, in milliseconds.
#define BUSY_WAIT 200

static const wchar_t *pipeName;
static volatile LONG announced;
static DWORD lastRefusal; // why the last connect failed

static void announce(void)
{
    if (InterlockedExchange(&announced, 1) == 0) {
        puts("ready");
        fflush(stdout);
    }
}

// A connection to the pipe, made as soon as an instance is free; INVALID_HANDLE_VALUE where the
// pipe is gone (the note ended).
static HANDLE connectToPipe(DWORD flags)
{
    for (int tries = 0; tries < 50; ++tries) {
        HANDLE pipe = CreateFileW(pipeName, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                                  flags, NULL);
        if (pipe != INVALID_HANDLE_VALUE) {
            announce();
            return pipe;
        }
        lastRefusal = GetLastError();
        if (lastRefusal != ERROR_PIPE_BUSY)
            return INVALID_HANDLE_VALUE;
        WaitNamedPipeW(pipeName, BUSY_WAIT);
    }
    return INVALID_HANDLE_VALUE;
}

static volatile LONG held; // connections the silent mode has made

// One of the silent mode's connections: made, held without a word until the note lets it go, and
// made again at once.
static DWORD WINAPI holdOne(void *unused)
{
    (void)unused;
    int first = 1;
    for (;;) {
        // Until its first connection it tries again at once, whether the pipe is busy or not
        // there yet: it takes an instance the moment the note makes it, before the note waits
        // on it. Let go, it waits for a free instance as a program does.
        HANDLE pipe = first ? CreateFileW(pipeName, GENERIC_READ | GENERIC_WRITE, 0, NULL,
                                          OPEN_EXISTING, 0, NULL)
                            : connectToPipe(0);
        if (pipe == INVALID_HANDLE_VALUE) {
            Sleep(first ? 0 : 20);
            continue;
        }
        first = 0;
        announce();
        InterlockedIncrement(&held);
        char byte;
        DWORD got;
        // The note never answers a silent connection: the read ends when it lets it go.
        while (ReadFile(pipe, &byte, 1, &got, NULL) && got > 0)
            ;
        CloseHandle(pipe);
    }
    return 0;
}

// Each connection has a thread of its own, as a crowd of programs would.
__attribute__((noreturn)) static void silent(int count)
{
    for (int i = 0; i < count; ++i)
        CloseHandle(CreateThread(NULL, 64 * 1024, holdOne, NULL, 0, NULL));
    puts("waiting");
    fflush(stdout);
    LONG said = 0;
    for (;;) {
        Sleep(200);
        const LONG now = held;
        if (now != said) {
            printf("connected %ld\n", now);
            fflush(stdout);
            said = now;
        }
    }
}

// Sends `size` bytes, all at once; whether the pipe took them all.
static int sendBytes(HANDLE pipe, const char *bytes, DWORD size)
{
    DWORD written = 0;
    return WriteFile(pipe, bytes, size, &written, NULL) && written == size;
}

// How many connections the deaf mode keeps open, unread, before it closes the oldest.
#define DEAF_KEPT 256

static int rounds(const char *mode, int count)
{
    const DWORD floodSize = 1 << 20;
    char *flood = NULL;
    if (strcmp(mode, "flood") == 0) {
        flood = malloc(floodSize);
        memset(flood, 'x', floodSize);
    }
    const int deaf = strcmp(mode, "deaf") == 0;
    HANDLE keptOpen[DEAF_KEPT] = {0};
    int connected = 0;
    for (int round = 1; round <= count; ++round) {
        HANDLE pipe = connectToPipe(0);
        if (pipe != INVALID_HANDLE_VALUE) {
            ++connected;
            if (flood)
                sendBytes(pipe, flood, floodSize); // the note lets it go long before the end
            else if (strcmp(mode, "hangup") == 0 || deaf)
                sendBytes(pipe, "ping\n", 5);
            if (deaf) {
                HANDLE *slot = &keptOpen[round % DEAF_KEPT];
                if (*slot)
                    CloseHandle(*slot);
                *slot = pipe;
            } else {
                CloseHandle(pipe);
            }
        }
        if (round % 50 == 0 || round == count) {
            printf("%s %d connected %d refused %d (last error %lu)\n",
                   round == count ? "done" : "round", round, connected, round - connected,
                   lastRefusal);
            fflush(stdout);
        }
    }
    return 0;
}

// The system's list of every program's handles (SystemExtendedHandleInformation), as ntdll has it.
typedef struct {
    PVOID object;
    ULONG_PTR program;
    ULONG_PTR value;
    ULONG access;
    USHORT creatorBackTraceIndex;
    USHORT type;
    ULONG attributes;
    ULONG reserved;
} HandleEntry;
typedef struct {
    ULONG_PTR count;
    ULONG_PTR reserved;
    HandleEntry handles[1];
} HandleList;
typedef LONG(NTAPI *QuerySystemInformation)(ULONG, PVOID, ULONG, PULONG);
#define SYSTEM_EXTENDED_HANDLE_INFORMATION 64
#define STATUS_INFO_LENGTH_MISMATCH ((LONG)0xC0000004)

// Says how many handles the program PID holds open, for a look at what the note keeps: from the
// system's list of handles, as GetProcessHandleCount says 0 under wine.
static int handles(DWORD pid)
{
    const QuerySystemInformation query = (QuerySystemInformation)(void (*)(void))GetProcAddress(
        GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation");
    ULONG size = 1 << 20;
    HandleList *list = NULL;
    LONG status = STATUS_INFO_LENGTH_MISMATCH;
    while (query && status == STATUS_INFO_LENGTH_MISMATCH && size < (1u << 30)) {
        free(list);
        size *= 2;
        list = malloc(size);
        status = query(SYSTEM_EXTENDED_HANDLE_INFORMATION, list, size, NULL);
    }
    if (!query || status != 0) {
        fprintf(stderr, "pipe_neighbour: no list of handles: status %lx\n", (unsigned long)status);
        return 1;
    }
    unsigned long count = 0;
    for (ULONG_PTR i = 0; i < list->count; ++i)
        count += list->handles[i].program == pid;
    printf("%lu\n", count);
    return 0;
}

int wmain(int argc, wchar_t **argv)
{
    if (argc == 3 && wcscmp(argv[1], L"handles") == 0)
        return handles((DWORD)_wtoi(argv[2]));
    if (argc != 4) {
        fputs("usage: pipe_neighbour silent|flood|churn|hangup|deaf NAME COUNT\n", stderr);
        return 2;
    }
    char mode[16];
    snprintf(mode, sizeof mode, "%ls", argv[1]);
    pipeName = argv[2];
    const int count = _wtoi(argv[3]);
    if (count <= 0) {
        fputs("pipe_neighbour: COUNT is a number above 0\n", stderr);
        return 2;
    }
    if (strcmp(mode, "silent") == 0)
        silent(count); // until it is killed
    if (strcmp(mode, "flood") == 0 || strcmp(mode, "churn") == 0 || strcmp(mode, "hangup") == 0 ||
        strcmp(mode, "deaf") == 0)
        return rounds(mode, count);
    fprintf(stderr, "pipe_neighbour: no mode %s\n", mode);
    return 2;
}
