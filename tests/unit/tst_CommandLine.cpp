// SPDX-License-Identifier: MIT
#include "core/CommandLine.h"
#include "core/NoteIdentity.h"

#include <QTest>

class tst_CommandLine : public QObject
{
    Q_OBJECT
private slots:
    // Rows give the arguments after the program name, the expected kind and, for commands, the
    // expected NoteCommand.
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("command");
        using K = CommandLine::Kind;
        // -1 marks rows whose command is not compared.
        const int none = -1;
        QTest::newRow("plain start") << QStringList{} << int(K::Start) << none;
        QTest::newRow("--show") << QStringList{"--show"} << int(K::Command)
                                << int(NoteCommand::Show);
        QTest::newRow("--hide") << QStringList{"--hide"} << int(K::Command)
                                << int(NoteCommand::Hide);
        QTest::newRow("--toggle") << QStringList{"--toggle"} << int(K::Command)
                                  << int(NoteCommand::Toggle);
        QTest::newRow("--close") << QStringList{"--close"} << int(K::Command)
                                 << int(NoteCommand::Close);
        QTest::newRow("--help") << QStringList{"--help"} << int(K::Help) << none;
        QTest::newRow("-h") << QStringList{"-h"} << int(K::Help) << none;
        QTest::newRow("unknown") << QStringList{"--frobnicate"} << int(K::Error) << none;
        // Each option must match exactly: a missing dash, a single dash, upper case or an empty
        // argument are each an error.
        QTest::newRow("a word without dashes") << QStringList{"show"} << int(K::Error) << none;
        QTest::newRow("single dash") << QStringList{"-show"} << int(K::Error) << none;
        QTest::newRow("upper case") << QStringList{"--SHOW"} << int(K::Error) << none;
        // Only one of our options is allowed per start.
        QTest::newRow("two options") << QStringList{"--show", "--hide"} << int(K::Error) << none;
        QTest::newRow("empty argument") << QStringList{""} << int(K::Error) << none;
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, kind);
        QFETCH(int, command);
        const CommandLine line = parseCommandLine(arguments);
        QCOMPARE(int(line.kind), kind);
        if (command >= 0)
            QCOMPARE(int(line.command), command);
        // An error text is present exactly when the kind is Error and empty for every other kind.
        QCOMPARE(line.error.isEmpty(), line.kind != CommandLine::Kind::Error);
    }

    // Qt reads its own options; a session manager restarts the note with -session ID.
    void qtOptionsAreLeftToQt_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("qtOptions");
        using K = CommandLine::Kind;
        // A session manager's -session and its value pass through untouched and still count as a
        // plain start.
        QTest::newRow("restored by a session manager")
            << QStringList{"-session", "10d2e3f4"} << int(K::Start)
            << QStringList{"-session", "10d2e3f4"};
        // Qt's options with two dashes, with a separate value and with a value joined by '=' all
        // end up in qtOptions in their given order.
        QTest::newRow("several, with two dashes and joined values")
            << QStringList{"-platform", "xcb",           "--display", ":1",
                           "-reverse",  "-style=Fusion", "-name",     "memo"}
            << int(K::Start) << QStringList{"-platform", "xcb",           "--display", ":1",
                                            "-reverse",  "-style=Fusion", "-name",     "memo"};
        // Qt's options are set aside and our option among them is still found.
        QTest::newRow("with a command of ours") << QStringList{"-display", ":1", "--show"}
                                                << int(K::Command) << QStringList{"-display", ":1"};
        // Its value is taken whatever it looks like.
        QTest::newRow("a value like an option") << QStringList{"-title", "--close"} << int(K::Start)
                                                << QStringList{"-title", "--close"};
        // An option that takes a value, given last without one, makes the whole line an error.
        QTest::newRow("a value missing")
            << QStringList{"-session"} << int(K::Error) << QStringList{};
        QTest::newRow("neither ours nor Qt's") << QStringList{"-session", "x", "-frobnicate"}
                                               << int(K::Error) << QStringList{"-session", "x"};
        // Two of our options stay an error even with a Qt option between them.
        QTest::newRow("two of ours besides") << QStringList{"--show", "-reverse", "--hide"}
                                             << int(K::Error) << QStringList{"-reverse"};
    }
    void qtOptionsAreLeftToQt()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, kind);
        QFETCH(QStringList, qtOptions);
        const CommandLine line = parseCommandLine(arguments);
        QCOMPARE(int(line.kind), kind);
        // On Error, qtOptions is not compared, so the last column of the error rows goes
        // unchecked.
        if (line.kind != CommandLine::Kind::Error)
            QCOMPARE(line.qtOptions, qtOptions);
    }

    void helpNamesEveryOptionAndExitCode()
    {
        const QString help = commandLineHelp();
        for (const char *word : {"--show", "--hide", "--toggle", "--close", "--help"})
            QVERIFY2(help.contains(QLatin1String(word)), word);
        // Each exit code must appear with two spaces on either side, as a number set apart in the
        // help's table of codes.
        for (int code : {ExitCode::done, ExitCode::noNote, ExitCode::badArguments,
                         ExitCode::unreachable, ExitCode::closeFailed, ExitCode::notStarted})
            QVERIFY(help.contains(QStringLiteral("  %1  ").arg(code)));
    }

    void channelWords_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<bool>("known");
        QTest::newRow("show") << QByteArray("show") << true;
        QTest::newRow("close") << QByteArray("close") << true;
        // A word is matched without its line feed, so the line's end must be taken off before
        // asking.
        QTest::newRow("with its line feed") << QByteArray("show\n") << false;
        QTest::newRow("upper case") << QByteArray("SHOW") << false;
        // Five bytes with a NUL in the middle.
        QTest::newRow("binary") << QByteArray("sh\0ow", 5) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void channelWords()
    {
        QFETCH(QByteArray, word);
        QFETCH(bool, known);
        QCOMPARE(noteCommandFromWord(word).has_value(), known);
        // Every command's word converts back to that same command.
        for (NoteCommand c :
             {NoteCommand::Show, NoteCommand::Hide, NoteCommand::Toggle, NoteCommand::Close})
            QCOMPARE(noteCommandFromWord(noteCommandWord(c)), c);
    }

    // The note's answers survive the trip: a failure keeps its reason on one line.
    void answers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        using K = NoteAnswer::Kind;
        QTest::newRow("done") << int(K::Done) << "";
        QTest::newRow("unknown") << int(K::Unknown) << "";
        QTest::newRow("failed") << int(K::Failed) << "/home/u/メモ/Pinlet.ini に書き込めません";
        QTest::newRow("failed, a reason of two lines") << int(K::Failed) << "disk\nfull";
        QTest::newRow("failed without a reason") << int(K::Failed) << "";
    }
    void answers()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        const QByteArray line = noteAnswerLine({NoteAnswer::Kind(kind), reason});
        // A line ends with its only line feed, so the reader can take exactly one line per answer.
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1);
        const auto answer = noteAnswerFromLine(line);
        QVERIFY(answer);
        QCOMPARE(int(answer->kind), kind);
        // Line feeds inside a reason become spaces, so a reason of two lines, "disk\nfull", comes
        // back as "disk full"; a non-ASCII reason must survive unchanged.
        QCOMPARE(answer->reason, QString(reason).replace(u'\n', u' '));
        // A line that only starts like a known answer is refused.
        QVERIFY(!noteAnswerFromLine("okay\n"));
        QVERIFY(!noteAnswerFromLine("failedly\n"));
    }

    // What names a note's channel: one name per identity, short, and telling nothing of it.
    void channelName()
    {
        // The same identity always gives the same name, and a neighbouring identity gives another.
        const QString a = noteChannelName("file 2049:1234");
        QCOMPARE(noteChannelName("file 2049:1234"), a);
        QVERIFY(noteChannelName("file 2049:1235") != a);
        // Names whose bytes differ are other names, also where they would decode alike.
        QVERIFY(noteChannelName("folder 1:2/\x83\x81\x83\x82") !=
                noteChannelName("folder 1:2/\x8e\xa9\x91\xee"));
        // The identity's number must not show up in the name.
        QVERIFY(!a.contains(QLatin1String("1234")));
        // Fewer than 32 characters.
        QVERIFY(a.size() < 32);
    }
};

// Without an application object, since nothing tested here needs one.
QTEST_APPLESS_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
