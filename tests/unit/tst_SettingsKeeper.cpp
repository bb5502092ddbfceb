// SPDX-License-Identifier: MIT
// The keeper of the settings file without any widget: its schedule, how a failing save rests,
// the merge with writes of another program however they interleave with the note's own save,
// conflict copies, and the rule that only an idle note takes a change on disk.
#include "FailDevice.h"
#include "core/SettingsKeeper.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace
{

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// As editors and sync tools write it: a new file renamed over the old one (QSaveFile replaces
// an existing file on Windows too, where a plain rename does not).
void replaceOnDisk(const QString &path, const QByteArray &content)
{
    QSaveFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    QVERIFY2(f.commit(), qPrintable(f.errorString()));
}

std::optional<QString> stored(const QString &path, const char *section, const char *key)
{
    return IniDocument::fromBytes(readAll(path)).value(section, key);
}

// Counts the warnings of the settings' category: a reason is logged when it is new.
std::atomic<int> g_settingsWarnings{0};
QtMessageHandler g_previousHandler = nullptr;
void countWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && context.category &&
        QByteArrayView(context.category) == "pinlet.settings")
        ++g_settingsWarnings;
    g_previousHandler(type, context, message);
}

} // namespace

class tst_SettingsKeeper : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsKeeper> m_keeper;
    NoteSettings m_note; // what the note shows

    QString path() const { return m_dir->filePath(QStringLiteral("Pinlet.ini")); }

    // Reads the file as the first show does and begins keeping it.
    void start(const QByteArray &content)
    {
        if (!content.isNull())
            replaceOnDisk(path(), content);
        m_note = m_keeper->open().settings;
        m_keeper->begin();
    }

    // Another program writing the file each time the note's save is about to rename its own:
    // either a whole file of its own with the next colorM, or, on top of the file it finds, the
    // next colorM and a key of its own, [sync] vN=N.
    std::function<void()> writerUnderEverySave(int *writes, const bool *writing, bool keyOfItsOwn)
    {
        return [writes, writing, keyOfItsOwn, file = path()] {
            if (!*writing)
                return;
            IniDocument other = keyOfItsOwn ? IniDocument::fromBytes(readAll(file))
                                            : IniDocument::fromBytes("[edit]\ntext=old\n");
            const QString n = QString::number(++*writes);
            other.setValue(QStringLiteral("edit"), QStringLiteral("colorM"), n);
            if (keyOfItsOwn)
                other.setValue(QStringLiteral("sync"), QLatin1Char('v') + n, n);
            replaceOnDisk(file, other.toBytes());
        };
    }
    // The writer's keys that the file lacks.
    QStringList missingKeysOfTheWriter(int writes) const
    {
        QStringList missing;
        for (int n = 1; n <= writes; ++n) {
            if (stored(path(), "sync", qPrintable(QStringLiteral("v%1").arg(n))) !=
                QString::number(n))
                missing.append(QString::number(n));
        }
        return missing;
    }

    QStringList conflictCopies() const
    {
        return QDir(m_dir->path()).entryList({QStringLiteral("Pinlet (conflict *).ini")});
    }

private slots:
    void initTestCase() { g_previousHandler = qInstallMessageHandler(countWarnings); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_keeper = std::make_unique<SettingsKeeper>();
        m_keeper->setPath(path());
        m_keeper->setShown([this] { return m_note; });
        connect(m_keeper.get(), &SettingsKeeper::changedOnDisk, this,
                [this](const NoteSettings &settings, SettingsKeys keys) {
                    m_note = NoteSettingsFile::withKeys(m_note, settings, keys);
                });
        SettingsKeeper::Timing timing;
        timing.autosave = 20;
        timing.firstRetry = 40;
        timing.longestRetry = 160;
        timing.changeGathering = 20;
        m_keeper->setTiming(timing);
        g_settingsWarnings = 0;
    }

    void cleanup()
    {
        m_keeper.reset();
        m_dir.reset();
    }

    // A save that fails rests: it is tried again after a back-off that grows, not back to back,
    // and says why once. Once the fault is gone the save is made within one back-off.
    void aFailingSaveRests_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("a full disk") << "full";
        QTest::newRow("a folder in the file's place") << "folder";
    }
    void aFailingSaveRests()
    {
        QFETCH(QString, fault);
        start("[edit]\ntext=old\n");
        std::atomic<bool> failing{true};
        if (fault == QLatin1String("full")) {
            m_keeper->setHooks(
                {.filter = [&failing](QIODevice *file) -> std::unique_ptr<QIODevice> {
                    if (!failing)
                        return nullptr;
                    return std::make_unique<FailDevice>(file, 0);
                }});
        } else {
            QVERIFY(QFile::remove(path()));
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Pinlet.ini")));
        }
        QSignalSpy saves(m_keeper.get(), &SettingsKeeper::saved);
        m_note.text = QStringLiteral("typed");
        m_keeper->noteMayHaveChanged();
        // Over 1.5 s, back to back would be thousands of tries; a back-off of 40 ms doubling to
        // 160 ms allows about a dozen.
        QTest::qWait(1500);
        const quint64 attempts = m_keeper->attempts();
        QVERIFY2(attempts >= 4 && attempts <= 14, qPrintable(QString::number(attempts)));
        QCOMPARE(g_settingsWarnings.load(), 1);
        QCOMPARE(saves.size(), 0);

        // A close tries at once, and says why.
        m_keeper->finishBackgroundSave();
        const quint64 before = m_keeper->attempts();
        QVERIFY(!m_keeper->saveNow());
        QCOMPARE(m_keeper->attempts(), before + 1);

        failing = false;
        if (fault == QLatin1String("folder"))
            QVERIFY(QDir(m_dir->path()).rmdir(QStringLiteral("Pinlet.ini")));
        QTRY_COMPARE_WITH_TIMEOUT(saves.size(), 1, 10000);
        QCOMPARE(stored(path(), "edit", "text"), std::optional<QString>("typed"));
        const quint64 done = m_keeper->attempts();
        QTest::qWait(400);
        QCOMPARE(m_keeper->attempts(), done); // and then it is at rest
    }

    // The keeper's life, move by move, as state() tells it: a save that ends well, one that fails
    // and is made after a rest, a change made while a save runs (saved by the next), a change on
    // disk taken by an idle note, and a note closed while it rests, whose close still saves.
    void theKeeperMovesThroughItsStates_data()
    {
        using State = SettingsKeeper::State;
        QTest::addColumn<QString>("life");
        QTest::addColumn<QList<State>>("moves");
        QTest::newRow("a save that ends well")
            << "saved" << QList<State>{State::Unsaved, State::Saving, State::Idle};
        QTest::newRow("a failed save, made after a rest")
            << "failed"
            << QList<State>{State::Unsaved, State::Saving, State::Resting, State::Saving,
                            State::Idle};
        QTest::newRow("a change while the save runs")
            << "changedMeanwhile"
            << QList<State>{State::Unsaved, State::Saving, State::Unsaved, State::Saving,
                            State::Idle};
        QTest::newRow("a change on disk") << "onDisk" << QList<State>{State::Reading, State::Idle};
        QTest::newRow("closed while resting")
            << "closed"
            << QList<State>{State::Unsaved, State::Saving, State::Resting, State::Stopped};
    }
    void theKeeperMovesThroughItsStates()
    {
        using State = SettingsKeeper::State;
        QFETCH(QString, life);
        QFETCH(QList<State>, moves);
        start("[edit]\ntext=old\n");
        QCOMPARE(m_keeper->state(), State::Idle);
        std::atomic<bool> failing{life == QLatin1String("failed") ||
                                  life == QLatin1String("closed")};
        QSemaphore saving;
        QSemaphore typed;
        std::atomic<int> writes{0};
        m_keeper->setHooks({.filter = [&failing](QIODevice *file) -> std::unique_ptr<QIODevice> {
                                if (!failing)
                                    return nullptr;
                                return std::make_unique<FailDevice>(file, 0); // a full disk
                            },
                            .beforeReplace =
                                [&, life] {
                                    if (life == QLatin1String("changedMeanwhile") &&
                                        writes++ == 0) {
                                        saving.release();
                                        typed.acquire();
                                    }
                                }});
        QList<State> seen;
        connect(m_keeper.get(), &SettingsKeeper::stateChanged, this, [&](State state) {
            seen.append(state);
            if (state == State::Resting && life == QLatin1String("failed"))
                failing = false;
            if (state == State::Resting && life == QLatin1String("closed"))
                m_keeper->stop();
        });
        if (life == QLatin1String("onDisk")) {
            replaceOnDisk(path(), "[edit]\ntext=new\n");
        } else {
            m_note.text = QStringLiteral("typed");
            m_keeper->noteMayHaveChanged();
        }
        if (life == QLatin1String("changedMeanwhile")) {
            // The save waits until the key is typed, and is let go whatever happens here.
            const auto letGo = qScopeGuard([&typed] { typed.release(); });
            QTRY_VERIFY_WITH_TIMEOUT(saving.available() > 0, 10000);
            QCOMPARE(m_keeper->state(), State::Saving);
            m_note.text = QStringLiteral("typed more");
            m_keeper->noteMayHaveChanged();
        }
        QTRY_COMPARE_WITH_TIMEOUT(seen, moves, 10000);
        if (life == QLatin1String("closed")) {
            // The close's own save is made, and the keeper stays stopped.
            m_keeper->finishBackgroundSave();
            failing = false;
            QVERIFY(m_keeper->saveNow());
            QCOMPARE(seen, moves);
        }
        QCOMPARE(stored(path(), "edit", "text"), std::optional<QString>(m_note.text));
    }

    // Another program writes the file after the save's last look at it and before its rename:
    // what it wrote is merged in, and a memo changed on both sides is kept in a conflict copy.
    void aWriteJustBeforeTheRenameIsMergedIn_data()
    {
        QTest::addColumn<bool>("memoOnBothSides");
        QTest::addColumn<int>("otherWrites");
        QTest::newRow("another key") << false << 1;
        QTest::newRow("the memo on both sides") << true << 1;
        // More often than the save looks again: what the rename hands back is merged in.
        QTest::newRow("another key, over and over") << false << 8;
    }
    void aWriteJustBeforeTheRenameIsMergedIn()
    {
        QFETCH(bool, memoOnBothSides);
        QFETCH(int, otherWrites);
        start("; kept\n[edit]\ntext=old\ncolorM=1\n");
        int writes = 0;
        const QString file = path();
        const auto other = [memoOnBothSides](int n) {
            return memoOnBothSides
                       ? QByteArray("; kept\n[edit]\ntext=the other memo\ncolorM=1\n")
                       : "; kept\n[edit]\ntext=old\ncolorM=" + QByteArray::number(n) + "\n";
        };
        m_keeper->setHooks({.beforeReplace = [&writes, file, other, otherWrites] {
            if (writes < otherWrites)
                replaceOnDisk(file, other(7 + writes));
            ++writes;
        }});
        m_note.height = 30;
        if (memoOnBothSides)
            m_note.text = QStringLiteral("the note's memo");
        QVERIFY(m_keeper->saveNow());
        QCOMPARE(stored(path(), "edit", "height"), std::optional<QString>("30"));
        QVERIFY(readAll(path()).startsWith("; kept\n"));
        if (memoOnBothSides) {
            QCOMPARE(stored(path(), "edit", "text"), std::optional<QString>("the note's memo"));
            QCOMPARE(conflictCopies().size(), 1);
            QCOMPARE(readAll(m_dir->filePath(conflictCopies().first())), other(0));
        } else {
            const int last = 7 + otherWrites - 1;
            QCOMPARE(stored(path(), "edit", "colorM"),
                     std::optional<QString>(QString::number(last)));
            QCOMPARE(m_note.colorM, last); // and the note shows it
            QVERIFY(conflictCopies().isEmpty());
        }
        QVERIFY(writes >= 2); // the save looked again, or merged what the rename handed back
    }

    // Another program that reads the note's file right after the note's rename, and writes on
    // top of it, lacks its own write that the rename handed back to the note: the note keeps
    // both, the one handed back and the one made on top of its file, whether the later one is
    // handed back by the next rename or found by the look before it.
    void aWriteOnTopOfTheNotesFileKeepsTheOneItReplaced_data()
    {
        QTest::addColumn<bool>("beforeTheLook");
        QTest::newRow("handed back by the next rename") << false;
        QTest::newRow("found by the next look") << true;
    }
    void aWriteOnTopOfTheNotesFileKeepsTheOneItReplaced()
    {
        QFETCH(bool, beforeTheLook);
        start("[edit]\ntext=old\n");
        int renames = 0;
        int writes = 0;
        const QString file = path();
        const auto onTop = [file] { replaceOnDisk(file, readAll(file) + "[other]\nb=2\n"); };
        m_keeper->setHooks({.filter =
                                [&writes, beforeTheLook, onTop](QIODevice *) {
                                    if (beforeTheLook && writes++ == 1)
                                        onTop();
                                    return std::unique_ptr<QIODevice>();
                                },
                            .beforeReplace =
                                [&renames, beforeTheLook, file, onTop] {
                                    if (renames == 0) // after the save's last look
                                        replaceOnDisk(file, "[edit]\ntext=old\n[sync]\na=1\n");
                                    else if (renames == 1 && !beforeTheLook)
                                        onTop();
                                    ++renames;
                                }});
        m_note.height = 30;
        QVERIFY(m_keeper->saveNow());
        QCOMPARE(stored(path(), "sync", "a"), std::optional<QString>("1"));
        QCOMPARE(stored(path(), "other", "b"), std::optional<QString>("2"));
        QCOMPARE(stored(path(), "edit", "height"), std::optional<QString>("30"));
    }

    // A file that changes under every write of the save: the save gives up for the moment,
    // leaving the other program's last write in place rather than dropping it unmerged, and
    // the note's change is saved once the file holds still. A program that adds a key of its own
    // each time on top of the note's last file lacks the key the note's rename took from it
    // last: the note carries that one to its next save.
    void aFileThatNeverHoldsStillKeepsTheOtherWrite_data()
    {
        QTest::addColumn<bool>("keyOfItsOwn");
        QTest::newRow("another value each time") << false;
        QTest::newRow("a key of its own each time") << true;
    }
    void aFileThatNeverHoldsStillKeepsTheOtherWrite()
    {
        QFETCH(bool, keyOfItsOwn);
        start("[edit]\ntext=old\ncolorM=0\n");
        int writes = 0;
        bool writing = true;
        m_keeper->setHooks({.beforeReplace = writerUnderEverySave(&writes, &writing, keyOfItsOwn)});
        m_note.height = 30;
        QVERIFY(!m_keeper->saveNow());
        QCOMPARE(stored(path(), "edit", "colorM"), std::optional<QString>(QString::number(writes)));
        QVERIFY(m_keeper->hasUnsavedChanges());
        writing = false;
        QVERIFY(m_keeper->saveNow());
        QCOMPARE(stored(path(), "edit", "colorM"), std::optional<QString>(QString::number(writes)));
        QCOMPARE(stored(path(), "edit", "height"), std::optional<QString>("30"));
        if (keyOfItsOwn)
            QCOMPARE(missingKeysOfTheWriter(writes), QStringList());
        QVERIFY(!m_keeper->hasUnsavedChanges());
    }

    // Another program puts back a copy of the note's file taken before the note's last save,
    // with a change of its own (colorM=7), while the note saves a text-size change. Only its
    // change is taken: the place, width and memo it holds are the note's older ones, and the
    // note keeps what it shows, with no conflict copy of its own memo. It lands between the
    // save's last look and its rename (and is handed back by it), also with the note's new file
    // written back over it right after, as a sync tool that merges does; or, as a control, both
    // land before the look.
    void aCopyOfTheNotesOlderFileIsNotTakenBack_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("between the look and the rename") << "beforeReplace";
        QTest::newRow("the same, then the note's file written back") << "writtenBack";
        QTest::newRow("both before the look") << "beforeTheLook";
    }
    void aCopyOfTheNotesOlderFileIsNotTakenBack()
    {
        QFETCH(QString, when);
        start("[form]\ntop=100\nleft=100\n[edit]\ntext=\n");
        m_note.left = 140;
        m_note.top = 190;
        m_note.width = 300;
        m_note.text = QStringLiteral("k");
        QVERIFY(m_keeper->saveNow());
        IniDocument older = IniDocument::fromBytes(readAll(path()));
        older.setValue(QStringLiteral("edit"), QStringLiteral("colorM"), QStringLiteral("7"));
        m_note.left = 170;
        m_note.top = 170;
        m_note.width = 320;
        m_note.text = QStringLiteral("kk");
        QVERIFY(m_keeper->saveNow());
        const QString file = path();
        // The note's file as the other program finds it, with its own change.
        const auto notesWithItsChange = [file] {
            IniDocument notes = IniDocument::fromBytes(readAll(file));
            notes.setValue(QStringLiteral("edit"), QStringLiteral("colorM"), QStringLiteral("7"));
            return notes.toBytes();
        };
        int calls = 0;
        SettingsStoreHooks hooks;
        if (when == QLatin1String("beforeTheLook")) {
            hooks.filter = [&calls, file, older, back = notesWithItsChange()](QIODevice *) {
                if (calls++ == 0) {
                    replaceOnDisk(file, older.toBytes());
                    replaceOnDisk(file, back);
                }
                return std::unique_ptr<QIODevice>();
            };
        } else {
            hooks.beforeReplace = [&calls, file, older] {
                if (calls++ == 0)
                    replaceOnDisk(file, older.toBytes());
            };
            if (when == QLatin1String("writtenBack")) {
                hooks.afterExchange = [&calls, file, notesWithItsChange] {
                    if (calls == 1)
                        replaceOnDisk(file, notesWithItsChange());
                };
            }
        }
        m_keeper->setHooks(hooks);
        m_note.height = 16;
        QVERIFY(m_keeper->saveNow());
        QCOMPARE(stored(path(), "form", "left"), std::optional<QString>("170"));
        QCOMPARE(stored(path(), "form", "top"), std::optional<QString>("170"));
        QCOMPARE(stored(path(), "form", "width"), std::optional<QString>("320"));
        QCOMPARE(stored(path(), "edit", "text"), std::optional<QString>("kk"));
        QCOMPARE(stored(path(), "edit", "height"), std::optional<QString>("16"));
        QCOMPARE(stored(path(), "edit", "colorM"), std::optional<QString>("7"));
        QCOMPARE(m_note.left, 170);
        QCOMPARE(m_note.top, 170);
        QCOMPARE(m_note.width, 320);
        QCOMPARE(m_note.text, QStringLiteral("kk"));
        QCOMPARE(m_note.colorM, 7);
        QCOMPARE(conflictCopies(), QStringList());
        // And the next save, with nothing carried, leaves it so.
        m_keeper->setHooks({});
        m_note.height = 17;
        QVERIFY(m_keeper->saveNow());
        QCOMPARE(stored(path(), "form", "left"), std::optional<QString>("170"));
        QCOMPARE(stored(path(), "edit", "text"), std::optional<QString>("kk"));
    }

    // An idle note finds a copy of its older file put back with a change of another program's:
    // it takes that change alone, stays where it is with its memo, and writes them again.
    void anIdleNoteFindingItsOlderFileWritesItsOwnAgain()
    {
        start("[form]\ntop=100\nleft=100\n[edit]\ntext=\n");
        m_note.left = 140;
        m_note.text = QStringLiteral("k");
        QVERIFY(m_keeper->saveNow());
        IniDocument older = IniDocument::fromBytes(readAll(path()));
        older.setValue(QStringLiteral("edit"), QStringLiteral("colorM"), QStringLiteral("7"));
        m_note.left = 170;
        m_note.text = QStringLiteral("kk");
        QVERIFY(m_keeper->saveNow());
        replaceOnDisk(path(), older.toBytes());
        QTRY_COMPARE_WITH_TIMEOUT(m_note.colorM, 7, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(stored(path(), "form", "left"), std::optional<QString>("170"),
                                  10000);
        QCOMPARE(m_note.left, 170);
        QCOMPARE(m_note.text, QStringLiteral("kk"));
        QCOMPARE(stored(path(), "edit", "text"), std::optional<QString>("kk"));
        QCOMPARE(stored(path(), "edit", "colorM"), std::optional<QString>("7"));
        QCOMPARE(conflictCopies(), QStringList());
    }

    // A save gives up (the other program writes on top of each file it finds) and leaves its
    // place, 140,190, in the file. The user then moves the note to 170,170: top is back to what
    // the last save that ended well wrote, yet the file's 190 is the note's own and is written
    // over, not taken.
    void aValueBroughtBackAfterASaveThatGaveUpIsWritten()
    {
        start("[form]\ntop=100\nleft=100\n[edit]\ntext=\ncolorM=0\n");
        m_note.left = 120;
        m_note.top = 170;
        QVERIFY(m_keeper->saveNow());
        int writes = 0;
        bool writing = true;
        m_keeper->setHooks({.beforeReplace = writerUnderEverySave(&writes, &writing, true)});
        m_note.left = 140;
        m_note.top = 190;
        QVERIFY(!m_keeper->saveNow());
        QCOMPARE(stored(path(), "form", "top"), std::optional<QString>("190"));
        writing = false;
        m_note.left = 170;
        m_note.top = 170;
        QVERIFY(m_keeper->saveNow());
        QCOMPARE(stored(path(), "form", "left"), std::optional<QString>("170"));
        QCOMPARE(stored(path(), "form", "top"), std::optional<QString>("170"));
        QCOMPARE(m_note.left, 170);
        QCOMPARE(m_note.top, 170);
        QCOMPARE(stored(path(), "edit", "colorM"), std::optional<QString>(QString::number(writes)));
        QCOMPARE(missingKeysOfTheWriter(writes), QStringList());
    }

    // Another program writes the file in place: it empties it, and writes its content a moment
    // later into that same file. A save that meets the empty file, by its read or by what its
    // rename hands back, holds and reads again rather than writing the note's seven keys alone
    // (the rest of the other's write would land in the file the rename took away). When the
    // file is still being written after every hold (a few bytes each time), the save rests and
    // leaves that file where it is; the next one, once it is written, merges it.
    void aFileCaughtBetweenTruncationAndWriteIsReadAgain_data()
    {
        QTest::addColumn<bool>("handedBack");
        QTest::addColumn<bool>("stillWriting");
        QTest::newRow("by the save's read") << false << false;
        QTest::newRow("handed back by the rename") << true << false;
        QTest::newRow("by the save's read, still being written") << false << true;
        QTest::newRow("handed back, still being written") << true << true;
    }
    void aFileCaughtBetweenTruncationAndWriteIsReadAgain()
    {
        QFETCH(bool, handedBack);
        QFETCH(bool, stillWriting);
#ifdef Q_OS_WIN
        if (handedBack)
            QSKIP("Windows renames no file that another program holds open for writing");
#endif
        const QByteArray theirs = "; kept\n[form]\nleft=100\n[edit]\ntext=old\n[sync]\na=1\nb=2\n";
        start(theirs);
        QFile inPlace(path());
        const QByteArray content = theirs + "c=3\n";
        qsizetype written = 0; // of its content, by the other program
        const auto truncate = [&inPlace] { QVERIFY(inPlace.open(QIODevice::WriteOnly)); };
        const auto rest = [&inPlace, &written, content] {
            if (!inPlace.isOpen())
                return;
            inPlace.write(content.mid(written));
            inPlace.close();
        };
        bool writing = stillWriting;
        const auto aFewBytesMore = [&inPlace, &written, content] {
            if (!inPlace.isOpen())
                return;
            inPlace.write(content.mid(written, 2));
            inPlace.flush();
            written += 2;
        };
        SettingsStoreHooks hooks{.whileHeld = [&writing, rest, aFewBytesMore] {
            if (writing)
                aFewBytesMore();
            else
                rest();
        }};
        int renames = 0;
        if (handedBack) {
            hooks.beforeReplace = [&renames, truncate] {
                if (renames++ == 0)
                    truncate();
            };
            m_keeper->setHooks(hooks);
        } else {
            m_keeper->setHooks(hooks);
            truncate();
        }
        m_note.width = 300;
        if (stillWriting) {
            QVERIFY(!m_keeper->saveNow());
            QVERIFY(written > 0);
            QCOMPARE(readAll(path()), content.left(written));
            QCOMPARE(stored(path(), "form", "width"), std::nullopt);
            writing = false;
        } else {
            QVERIFY(m_keeper->saveNow());
        }
        rest(); // where a save held for nothing, or rested, the write lands now
        if (stillWriting)
            QVERIFY(m_keeper->saveNow());
        QCOMPARE(stored(path(), "form", "width"), std::optional<QString>("300"));
        QCOMPARE(stored(path(), "sync", "a"), std::optional<QString>("1"));
        QCOMPARE(stored(path(), "sync", "c"), std::optional<QString>("3"));
        QVERIFY(readAll(path()).startsWith("; kept\n"));
    }

    // What a save that gave up carries is unsaved on its own, after the user undid their change:
    // while the file cannot be read it rests like any failing save, and it is written once the
    // file is back.
    void carriedValuesRestWhileTheFileCannotBeRead()
    {
        start("[edit]\ntext=old\ncolorM=0\n");
        const NoteSettings before = m_note;
        int writes = 0;
        bool writing = true;
        m_keeper->setHooks({.beforeReplace = writerUnderEverySave(&writes, &writing, true)});
        m_note.height = 30;
        QVERIFY(!m_keeper->saveNow());
        writing = false;
        m_note = before;
        QVERIFY(m_keeper->hasUnsavedChanges());
        const QByteArray standing = readAll(path());
        QVERIFY(QFile::remove(path()));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Pinlet.ini")));
        m_keeper->noteMayHaveChanged();
        // A back-off of 40 ms doubling to 160 ms allows about a dozen tries in 1.5 s.
        QTest::qWait(1500);
        const quint64 attempts = m_keeper->attempts();
        QVERIFY2(attempts <= 16, qPrintable(QString::number(attempts)));
        // The file comes back as it stood, written blindly over whatever is there: a save of the
        // note's in between (into the empty place) would be undone by it, which is that writer's
        // doing. The running save ends first, and no other starts before the file is back.
        m_keeper->finishBackgroundSave();
        QVERIFY(QDir(m_dir->path()).rmdir(QStringLiteral("Pinlet.ini")));
        replaceOnDisk(path(), standing);
        QTRY_VERIFY_WITH_TIMEOUT(!m_keeper->hasUnsavedChanges(), 10000);
        QCOMPARE(missingKeysOfTheWriter(writes), QStringList());
    }

    // A key typed while a background save runs, which found the memo changed on disk: the note
    // keeps its memo, and the next save still sees the disk's memo as a change it has not taken,
    // so that it is kept in a conflict copy instead of being written over unseen.
    void typingDuringABackgroundSaveForgetsNoChangeOnDisk()
    {
        start("[edit]\ntext=old\n");
        QSemaphore saving;
        QSemaphore typed;
        std::atomic<int> writes{0};
        m_keeper->setHooks({.beforeReplace = [&] {
            if (writes++ == 0) {
                saving.release();
                typed.acquire();
            }
        }});
        m_note.height = 30; // a change the autosave writes
        replaceOnDisk(path(), "[edit]\ntext=changed on disk\n");
        m_keeper->saveInBackground();
        QVERIFY(saving.tryAcquire(1, 5000));
        m_note.text = QStringLiteral("oldk"); // one key while the save runs
        m_keeper->noteMayHaveChanged();
        typed.release();
        // Read between saves only: on Windows a reader's open file stops the save's rename (Qt
        // opens files without FILE_SHARE_DELETE), and the save would rest and try again later.
        QTRY_VERIFY_WITH_TIMEOUT(!m_keeper->isSaving() &&
                                     stored(path(), "edit", "text") == QStringLiteral("oldk"),
                                 10000);
        QCOMPARE(m_note.text, QStringLiteral("oldk"));
        QCOMPARE(conflictCopies().size(), 1);
        QCOMPARE(readAll(m_dir->filePath(conflictCopies().first())),
                 QByteArray("[edit]\ntext=changed on disk\nheight=30\n"));
    }

    // A save that kept the other side's memo aside and then could not write the file is tried
    // again after a rest, and finds the same memo: the copy it kept serves, and the tries leave
    // one copy, not one each. The copy holds the file's bytes exactly, a UTF-16 file's too
    // (which the save holds as text, not as the bytes it read).
    void triesAfterAFailedSaveKeepOneConflictCopy_data()
    {
        QTest::addColumn<QByteArray>("mark"); // of a UTF-16 file; null for UTF-8
        QTest::newRow("UTF-8") << QByteArray();
        QTest::newRow("UTF-16 with its mark") << QByteArray("\xFF\xFE");
        QTest::newRow("UTF-16 without a mark") << QByteArray("");
    }
    void triesAfterAFailedSaveKeepOneConflictCopy()
    {
        QFETCH(QByteArray, mark);
        const auto encoded = [&mark](const QString &text) {
            return mark.isNull() ? text.toUtf8()
                                 : mark + QStringEncoder(QStringConverter::Utf16LE)(text);
        };
        start(encoded(QStringLiteral("[edit]\r\ntext=old\r\n")));
        m_keeper->setTiming({5000, 40, 160, 20}); // only the rests after a failure start a save
        std::atomic<bool> failing{true};
        m_keeper->setHooks({.filter = [&failing](QIODevice *file) -> std::unique_ptr<QIODevice> {
            if (!failing)
                return nullptr;
            return std::make_unique<FailDevice>(file, 0); // a full disk
        }});
        QSignalSpy saves(m_keeper.get(), &SettingsKeeper::saved);
        m_note.text = QStringLiteral("mine");
        m_keeper->noteMayHaveChanged();
        const QByteArray theirs = encoded(QStringLiteral("; 日本語\r\n[edit]\r\ntext=theirs\r\n"));
        replaceOnDisk(path(), theirs);
        m_keeper->saveInBackground();
        QTRY_VERIFY_WITH_TIMEOUT(m_keeper->attempts() >= 4, 10000);
        m_keeper->finishBackgroundSave();
        QCOMPARE(conflictCopies().size(), 1);
        failing = false;
        QTRY_COMPARE_WITH_TIMEOUT(saves.size(), 1, 10000);
        QCOMPARE(stored(path(), "edit", "text"), std::optional<QString>("mine"));
        QCOMPARE(conflictCopies().size(), 1);
        QCOMPARE(readAll(m_dir->filePath(conflictCopies().first())), theirs);
    }

    // An idle note takes what changed on disk; one with unsaved changes leaves it to its next
    // save, which merges the two.
    void onlyAnIdleNoteTakesAChangeOnDisk()
    {
        start("[form]\nleft=1\n[edit]\ntext=old\n");
        replaceOnDisk(path(), "[form]\nleft=2\n[edit]\ntext=new\n");
        QTRY_COMPARE_WITH_TIMEOUT(m_note.text, QStringLiteral("new"), 10000);
        QCOMPARE(m_note.left, 2);
        QVERIFY(!m_keeper->hasUnsavedChanges());

        m_keeper->setTiming({5000, 40, 160, 20}); // the autosave waits: the note is busy
        m_note.width = 300;
        m_keeper->noteMayHaveChanged();
        replaceOnDisk(path(), "[form]\nleft=3\n[edit]\ntext=newer\n");
        QTest::qWait(300);
        QCOMPARE(m_note.text, QStringLiteral("new"));
        QVERIFY(m_keeper->saveNow());
        QCOMPARE(m_note.text, QStringLiteral("newer"));
        QCOMPARE(m_note.left, 3);
        QCOMPARE(stored(path(), "form", "width"), std::optional<QString>("300"));
        QVERIFY(conflictCopies().isEmpty());
    }

    // A portable note follows its folder: renamed while the note runs, the memo is saved in the
    // folder under its new name; deleted, it is never made again and the save says why.
    void theNoteFollowsItsFolder()
    {
#ifdef Q_OS_LINUX
        const QString folder = m_dir->filePath(QStringLiteral("portable"));
        QVERIFY(QDir().mkdir(folder));
        m_keeper->setFollowFolder(true);
        m_keeper->setPath(folder + QStringLiteral("/Pinlet.ini"));
        replaceOnDisk(folder + QStringLiteral("/Pinlet.ini"), "[edit]\ntext=old\n");
        m_note = m_keeper->open().settings;
        m_keeper->begin();
        QCOMPARE(m_note.text, QStringLiteral("old"));

        const QString moved = m_dir->filePath(QStringLiteral("portable-moved"));
        QVERIFY(QDir().rename(folder, moved));
        m_note.text = QStringLiteral("typed after the move");
        QVERIFY(m_keeper->saveNow());
        QCOMPARE(stored(moved + QStringLiteral("/Pinlet.ini"), "edit", "text"),
                 std::optional<QString>("typed after the move"));
        QVERIFY(!QFileInfo::exists(folder));

        QVERIFY(QDir(moved).removeRecursively());
        m_note.text = QStringLiteral("typed after the folder went");
        const SettingsStored gone = m_keeper->saveNow();
        QCOMPARE(gone.error, SettingsStored::Error::FolderGone);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!QFileInfo::exists(moved));
#else
        QSKIP("the folder is followed through /proc");
#endif
    }

    // Saved at most the autosave's delay after the first unsaved change, while changes go on.
    void steadyChangesAreSavedOnTheWay()
    {
        start("[edit]\ntext=\n");
        m_keeper->setTiming({100, 40, 160, 20});
        QSignalSpy saves(m_keeper.get(), &SettingsKeeper::saved);
        // A change every 20 ms, until two saves have come (or for 10 s on a busy machine): a
        // delay counted from the last change would never come at all.
        QElapsedTimer changing;
        changing.start();
        while (saves.size() < 2 && changing.elapsed() < 10000) {
            m_note.text += u'a';
            m_keeper->noteMayHaveChanged();
            QTest::qWait(20);
        }
        QVERIFY2(saves.size() >= 2, qPrintable(QString::number(saves.size())));
        QTRY_COMPARE_WITH_TIMEOUT(stored(path(), "edit", "text"),
                                  std::optional<QString>(m_note.text), 10000);
    }
};

QTEST_GUILESS_MAIN(tst_SettingsKeeper)
#include "tst_SettingsKeeper.moc"
