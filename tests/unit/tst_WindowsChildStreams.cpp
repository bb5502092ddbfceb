// SPDX-License-Identifier: MIT
// A note started by a command holds none of that command's own streams: Qt starts a program with
// handle inheritance on, and a pipe a script reads the command's output from would otherwise stay
// open, and the script wait, until the note ends.
#include "platform/StandardStreams.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <windows.h>

#include <cstring>

namespace
{
// The started program: it only waits, holding whatever it inherited, until it is ended.
constexpr const char *kLingerArgument = "--linger";
} // namespace

class tst_WindowsChildStreams : public QObject
{
    Q_OBJECT
private slots:
    void aStartedProgramHoldsNoneOfThisOnesStreams()
    {
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        QVERIFY(CreatePipe(&readEnd, &writeEnd, &inheritable, 0));
        const auto closeReadEnd = qScopeGuard([readEnd] { CloseHandle(readEnd); });
        // As a script that reads this command's error stream hands it over.
        const HANDLE previous = GetStdHandle(STD_ERROR_HANDLE);
        SetStdHandle(STD_ERROR_HANDLE, writeEnd);

        keepStandardStreamsFromChildren();
        QProcess note;
        note.setProgram(QCoreApplication::applicationFilePath());
        note.setArguments({QString::fromLatin1(kLingerArgument)});
        note.setStandardInputFile(QProcess::nullDevice());
        note.setStandardOutputFile(QProcess::nullDevice());
        note.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        const bool started = note.startDetached(&pid);
        SetStdHandle(STD_ERROR_HANDLE, previous);
        CloseHandle(writeEnd);
        QVERIFY2(started, qPrintable(note.errorString()));
        const auto endIt = qScopeGuard([pid] {
            if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid))) {
                TerminateProcess(process, 0);
                CloseHandle(process);
            }
        });

        // Nobody else holds the pipe's write end: the reader sees its end at once.
        DWORD available = 0;
        const bool open = PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr);
        QVERIFY2(!open && GetLastError() == ERROR_BROKEN_PIPE,
                 "the started program holds the pipe a script reads this command's output from");
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], kLingerArgument) == 0) {
        Sleep(60000);
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_WindowsChildStreams test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowsChildStreams.moc"
