// SPDX-License-Identifier: MIT
// Pinlet.com: the console companion of Pinlet.exe. Pinlet.exe is a windowed program: cmd and
// PowerShell start it without waiting, do not take its exit code, and give it no console to write
// to. Typed as "Pinlet", cmd and PowerShell take Pinlet.com first (PATHEXT lists .COM before .EXE):
// a console program that runs Pinlet.exe beside it with the same arguments and the console's own
// streams, waits for it, and ends with its exit code. So "Pinlet --help" prints into the console
// it was typed in, and "Pinlet --close" returns once the note has saved and closed, with 0, or
// with 4 when it could not. Plain "Pinlet" asks for the note with --show: it starts it, or brings
// up the one running, and gives the prompt back once the note answers, rather than holding it for
// as long as the note runs. It uses no Qt, so that it starts at once and needs no DLL.
#include <windows.h>

#include <cwchar>
#include <string>

namespace
{
// Pinlet.exe's own code for a note that could not start (core/CommandLine.h).
constexpr DWORD kNotStarted = 5;

void sayError(const std::wstring &text)
{
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (!WriteConsoleW(errors, text.c_str(), DWORD(text.size()), &written, nullptr)) {
        // A file or a pipe: the console's code page, as other console programs write.
        const int size = WideCharToMultiByte(GetConsoleOutputCP(), 0, text.c_str(),
                                             int(text.size()), nullptr, 0, nullptr, nullptr);
        std::string bytes(std::size_t(size > 0 ? size : 0), '\0');
        WideCharToMultiByte(GetConsoleOutputCP(), 0, text.c_str(), int(text.size()), bytes.data(),
                            size, nullptr, nullptr);
        WriteFile(errors, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    }
}

std::wstring systemMessage(DWORD error)
{
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring message =
        length ? std::wstring(buffer, length) : L"error " + std::to_wstring(error);
    LocalFree(buffer);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r'))
        message.pop_back();
    return message;
}

// This program's path, any length.
std::wstring ownPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The arguments as typed, after the program's own name (the rules CommandLineToArgvW reads the
// first one by: quoted to the next quote, else to the first blank).
std::wstring argumentsAsTyped()
{
    const wchar_t *line = GetCommandLineW();
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"')
            ++line;
        if (*line)
            ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t')
            ++line;
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}
} // namespace

int main()
{
    std::wstring program = ownPath();
    const std::size_t dot = program.find_last_of(L'.');
    if (program.empty() || dot == std::wstring::npos ||
        program.find(L'\\', dot) != std::wstring::npos) {
        sayError(L"Pinlet: cannot tell where this program lies\n");
        return int(kNotStarted);
    }
    program.replace(dot, std::wstring::npos, L".exe");

    std::wstring arguments = argumentsAsTyped();
    if (arguments.empty())
        arguments = L"--show";
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &process)) {
        sayError(L"Pinlet: cannot start " + program + L": " + systemMessage(GetLastError()) +
                 L"\n");
        return int(kNotStarted);
    }
    // The note it starts or brings up may take the foreground: this console has it now.
    AllowSetForegroundWindow(process.dwProcessId);
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = kNotStarted;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    return int(exitCode);
}
