// SPDX-License-Identifier: MIT
#include "core/NoteSettings.h"
#include "core/SettingsMerge.h"
#include "core/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <QTest>

Q_DECLARE_METATYPE(NoteSettings)
Q_DECLARE_METATYPE(SettingsKeys)

class tst_NoteSettings : public QObject
{
    Q_OBJECT
private slots:
    // An empty IniDocument stands for a missing file. read must then fill all seven fields from
    // the defaults, and these are the same values the write test below expects.
    void missingFileGivesDefaults()
    {
        const NoteSettings s = NoteSettingsFile::read(IniDocument());
        QCOMPARE(s.top, 100);
        QCOMPARE(s.left, 100);
        QCOMPARE(s.width, 200);
        QCOMPARE(s.text, QStringLiteral("文字テスト"));
        QCOMPARE(s.colorF, -256);
        QCOMPARE(s.colorM, -16777216);
        QCOMPARE(s.height, 15);
    }

    // Each row pairs an INI body with the NoteSettings that read should give. `with` copies the
    // default-constructed settings and applies one change, so a row differs from the defaults only
    // in the key under test (two keys in the last row). Any value that cannot be used must fall
    // back to that key's default.
    void eachKeyOnItsOwn_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<NoteSettings>("expected");

        NoteSettings d;
        auto with = [&](auto change) {
            NoteSettings s = d;
            change(s);
            return s;
        };
        // "abc" is not a whole number, so width keeps its default 200 rather than becoming 0; the
        // empty value in the next row does the same.
        QTest::newRow("width abc") << QByteArray("[form]\nwidth=abc\n") << d;
        QTest::newRow("width empty") << QByteArray("[form]\nwidth=\n") << d;
        // read keeps a negative top as it is, with no clamp to zero.
        QTest::newRow("top -50 stays")
            << QByteArray("[form]\ntop=-50\n") << with([](NoteSettings &s) { s.top = -50; });
        // Values that differ from the defaults, so that a value read and a fallback differ.
        QTest::newRow("colorM in hex") << QByteArray("[edit]\ncolorM=0xFF0000FF\n")
                                       << with([](NoteSettings &s) { s.colorM = -16776961; });
        // 0xFF0000FF in unsigned decimal: outside the decimal range, so the default, not the
        // -16776961 a wrap would give.
        QTest::newRow("colorF out of range") << QByteArray("[edit]\ncolorF=4278190335\n") << d;
        // 0 is a real value here, not a failed parse, so it must replace the default -256.
        QTest::newRow("colorF transparent")
            << QByteArray("[edit]\ncolorF=0\n") << with([](NoteSettings &s) { s.colorF = 0; });
        // read does no range check on height, so 500 is taken as it stands.
        QTest::newRow("height unclamped")
            << QByteArray("[edit]\nheight=500\n") << with([](NoteSettings &s) { s.height = 500; });
        // Unlike an empty number, an empty text is a value, so the memo becomes empty instead of
        // falling back to the default.
        QTest::newRow("empty text")
            << QByteArray("[edit]\ntext=\n") << with([](NoteSettings &s) { s.text.clear(); });
        // Keys are looked up in their own section, so text under [form] is ignored and the memo
        // stays the default.
        QTest::newRow("text under another section") << QByteArray("[form]\ntext=nope\n") << d;
        // Section and key names match without regard to case, and [edit] may come before [form].
        QTest::newRow("keys in any case and place")
            << QByteArray("[EDIT]\nHEIGHT=20\n[Form]\nLeft=3\n") << with([](NoteSettings &s) {
                   s.height = 20;
                   s.left = 3;
               });
    }
    // Parses each row's bytes with IniDocument::fromBytes and compares every field at once through
    // NoteSettings' equality.
    void eachKeyOnItsOwn()
    {
        QFETCH(QByteArray, file);
        QFETCH(NoteSettings, expected);
        QCOMPARE(NoteSettingsFile::read(IniDocument::fromBytes(file)), expected);
    }

    // Writing the defaults into an empty document must give exactly this text: [form] before
    // [edit], keys in this order, colours in signed decimal and the memo unquoted.
    void defaultsWriteExactlyTheSevenValues()
    {
        IniDocument doc;
        NoteSettingsFile::write(doc, NoteSettings());
        QString written = QString::fromUtf8(doc.toBytes());
#ifdef Q_OS_WIN
        written.replace(QStringLiteral("\r\n"),
                        QStringLiteral("\n")); // a new file gets Windows' line ends there
#endif
        QCOMPARE(written, QStringLiteral("[form]\n"
                                         "top=100\n"
                                         "left=100\n"
                                         "width=200\n"
                                         "[edit]\n"
                                         "text=文字テスト\n"
                                         "colorF=-256\n"
                                         "colorM=-16777216\n"
                                         "height=15\n"));
    }

    // The values test both quoting and number forms: a negative top, a memo with leading and
    // trailing blanks and double quotes, a positive colorF and a zero colorM. The round trip goes
    // through bytes, so nothing kept in memory can hide a loss.
    void valuesRoundTrip()
    {
        NoteSettings s;
        s.top = -20;
        s.left = 3000;
        s.width = 20;
        s.text = QStringLiteral("  blanks and \"quotes\"  ");
        s.colorF = 0x7FFF0000;
        s.colorM = 0;
        s.height = 100;
        IniDocument doc;
        NoteSettingsFile::write(doc, s);
        QCOMPARE(NoteSettingsFile::read(IniDocument::fromBytes(doc.toBytes())), s);
    }

    // What a save writes into a file that others change too: only what the note changed since it
    // last read or wrote the file; a memo changed on both sides is kept aside first.
    void mergeRule_data()
    {
        // Per row: whether the note ever read the file, the file's settings at that read, what the
        // note held then, what it shows now, and what is on disk now. The expected results are the
        // keys written, the keys taken from disk and whether the memo clashed.
        QTest::addColumn<bool>("fileRead");
        QTest::addColumn<NoteSettings>("fileBase");
        QTest::addColumn<NoteSettings>("noteBase");
        QTest::addColumn<NoteSettings>("mine");
        QTest::addColumn<NoteSettings>("disk");
        QTest::addColumn<SettingsKeys>("written");
        QTest::addColumn<SettingsKeys>("taken");
        QTest::addColumn<bool>("conflict");

        // Every variant starts from `a`, the defaults with memo "memo A", and changes one key, so
        // each expected key set names just that key.
        NoteSettings a;
        a.text = QStringLiteral("memo A");
        const auto with = [](NoteSettings s, auto change) {
            change(s);
            return s;
        };
        const NoteSettings textB = with(a, [](NoteSettings &s) { s.text = QStringLiteral("B"); });
        const NoteSettings textC = with(a, [](NoteSettings &s) { s.text = QStringLiteral("C"); });
        const NoteSettings moved = with(a, [](NoteSettings &s) { s.left = 500; });
        const NoteSettings movedElsewhere = with(a, [](NoteSettings &s) { s.left = 40; });
        // `none` is plain defaults and serves as both bases for a note that never read the file.
        const NoteSettings none;
        using K = SettingsKey;

        QTest::newRow("nothing changed")
            << true << a << a << a << a << SettingsKeys() << SettingsKeys() << false;
        // Disk changed only the memo and the note changed only left. The merge works key by key,
        // so the note writes Left and takes Text.
        QTest::newRow("edited on disk, the note moved")
            << true << a << a << moved << textB << SettingsKeys(K::Left) << SettingsKeys(K::Text)
            << false;
        QTest::newRow("edited on disk, the note idle")
            << true << a << a << a << textB << SettingsKeys() << SettingsKeys(K::Text) << false;
        // Both sides changed the memo to different texts. The note's memo is written and
        // textConflict is set, so the disk memo can be kept aside.
        QTest::newRow("memo changed on both sides")
            << true << a << a << textC << textB << SettingsKeys(K::Text) << SettingsKeys() << true;
        // Both sides hold the same value, so there is nothing to write and no conflict.
        QTest::newRow("the same memo typed on both sides")
            << true << a << a << textB << textB << SettingsKeys() << SettingsKeys() << false;
        // Both sides changed left. The note's value is written and no conflict is flagged, because
        // only the memo is checked for conflicts.
        QTest::newRow("moved on both sides: the note's place wins")
            << true << a << a << moved << movedElsewhere << SettingsKeys(K::Left) << SettingsKeys()
            << false;
        // Without a file base, the note's unchanged defaults are not written. The disk memo
        // differs from the defaults, so it is taken.
        QTest::newRow("unread, nothing changed: nothing written")
            << false << none << none << none << textB << SettingsKeys() << SettingsKeys(K::Text)
            << false;
        QTest::newRow("unread, moved: only the place")
            << false << none << none << with(none, [](NoteSettings &s) { s.left = 500; }) << a
            << SettingsKeys(K::Left) << SettingsKeys(K::Text) << false;
        // The note's memo differs from its defaults and so does the disk memo ("B"), so both sides
        // count as changed and textConflict is set.
        QTest::newRow("unread, typed: the stored memo kept aside")
            << false << none << none << textC << textB << SettingsKeys(K::Text) << SettingsKeys()
            << true;
        const NoteSettings wide = with(a, [](NoteSettings &s) { s.width = 5000; });
        const NoteSettings inRange = with(a, [](NoteSettings &s) { s.width = 1000; });
        // The note read width 5000 and held it as 1000. Disk still shows the 5000 it read, so the
        // in-range 1000 is written.
        QTest::newRow("a value put into range is written back")
            << true << wide << inRange << inRange << wide << SettingsKeys(K::Width)
            << SettingsKeys() << false;
        // Disk's 300 differs from the 5000 the note read. Disk wins, so width is taken and the
        // note's 1000 is not written.
        QTest::newRow("unless it was changed on disk meanwhile")
            << true << wide << inRange << inRange << with(a, [](NoteSettings &s) { s.width = 300; })
            << SettingsKeys() << SettingsKeys(K::Width) << false;
    }
    // Builds the base from the row, with nullopt when fileRead is false, then merges. The result
    // must be disk with exactly the written keys replaced by the note's values.
    void mergeRule()
    {
        QFETCH(bool, fileRead);
        QFETCH(NoteSettings, fileBase);
        QFETCH(NoteSettings, noteBase);
        QFETCH(NoteSettings, mine);
        QFETCH(NoteSettings, disk);
        QFETCH(SettingsKeys, written);
        QFETCH(SettingsKeys, taken);
        QFETCH(bool, conflict);
        const SettingsBase base{fileRead ? std::optional(fileBase) : std::nullopt, noteBase, {}};
        const SettingsMerge merge = mergeSettings(base, mine, disk);
        QCOMPARE(merge.written, written);
        QCOMPARE(merge.taken, taken);
        QCOMPARE(merge.textConflict, conflict);
        QCOMPARE(merge.result, NoteSettingsFile::withKeys(disk, mine, written));
    }

    // The note's own values: the one it last took from the file and each it put there since.
    // One found in the file again is no change on disk, and the note writes what it shows over
    // it; a key taken from the file again starts afresh, so that an older value of its own is
    // then another program's change.
    void ownValuesAreNoChangeOnDisk_data()
    {
        QTest::addColumn<NoteSettings>("disk");
        QTest::addColumn<bool>("takenAgain"); // the note took `left` from the file since
        QTest::addColumn<SettingsKeys>("written");
        QTest::addColumn<SettingsKeys>("taken");
        QTest::addColumn<bool>("conflict");
        using K = SettingsKey;
        // Read at 100 with memo "k"; the note then put 140/"kk" and 170/"kkk" on disk and shows
        // 170/"kkkk" (only the memo changed since the last save, which wrote 170/"kkk").
        const auto file = [](int left, const char *text) {
            NoteSettings s;
            s.left = left;
            s.text = QString::fromLatin1(text);
            return s;
        };
        // Disk matches the last save. Only the memo changed since then, so only Text is written.
        QTest::newRow("the file as the last save left it")
            << file(170, "kkk") << false << SettingsKeys(K::Text) << SettingsKeys() << false;
        // The note itself once wrote 140 and "kk", so both count as its own. It writes 170 and
        // "kkkk" over them with no conflict.
        QTest::newRow("an older place and memo of its own")
            << file(140, "kk") << false << (K::Left | K::Text) << SettingsKeys() << false;
        // 100 is the place first read, which restart registered as the note's own, so left is
        // written back, not taken.
        QTest::newRow("the place it read at first")
            << file(100, "kkk") << false << (K::Left | K::Text) << SettingsKeys() << false;
        // 300 was never among the note's own values, so it is a change by another program and left
        // is taken.
        QTest::newRow("a place it never had")
            << file(300, "kkk") << false << SettingsKeys(K::Text) << SettingsKeys(K::Left) << false;
        // "other" is foreign, and the note's memo changed too, so textConflict is set.
        QTest::newRow("a memo it never had")
            << file(170, "other") << false << SettingsKeys(K::Text) << SettingsKeys() << true;
        // Restarting Left keeps only 170 as the note's own place. 140 then counts as a change on
        // disk, while the memo's own values are left as they were.
        QTest::newRow("an older place once the place was taken again")
            << file(140, "kkk") << true << SettingsKeys(K::Text) << SettingsKeys(K::Left) << false;
    }
    // The note's own values are built step by step. First 100/"k" is registered for all keys, then
    // two saves add 140/"kk" and 170/"kkk" for Left and Text.
    void ownValuesAreNoChangeOnDisk()
    {
        QFETCH(NoteSettings, disk);
        QFETCH(bool, takenAgain);
        QFETCH(SettingsKeys, written);
        QFETCH(SettingsKeys, taken);
        QFETCH(bool, conflict);
        NoteSettings held;
        held.left = 100;
        held.text = QStringLiteral("k");
        SettingsBase base{held, held, {}};
        base.own.restart(held, NoteSettingsFile::allKeys);
        for (const auto &[left, text] : {std::pair{140, "kk"}, std::pair{170, "kkk"}}) {
            held.left = left;
            held.text = QString::fromLatin1(text);
            base.own.add(held, SettingsKey::Left | SettingsKey::Text);
        }
        // Both bases become the last save, as if the note had just written it.
        base.file = base.note = held;
        if (takenAgain) {
            // Only left starts afresh, from the 170 the note now holds.
            base.own.restart(held, SettingsKey::Left);
        }
        NoteSettings mine = held;
        mine.text = QStringLiteral("kkkk");
        const SettingsMerge merge = mergeSettings(base, mine, disk);
        QCOMPARE(merge.written, written);
        QCOMPARE(merge.taken, taken);
        QCOMPARE(merge.textConflict, conflict);
    }

    // write returns the keys whose lines it changed.
    void writesOnlyWhatChanged()
    {
        // The blanks around left's value and the quoted memo test that a line already reading as
        // its value is left byte for byte.
        const QByteArray file = "[form]\ntop=100\nleft= 100 \n[edit]\ntext=\"  memo  \"\n";
        IniDocument doc = IniDocument::fromBytes(file);
        NoteSettings s = NoteSettingsFile::read(doc);
        QCOMPARE(NoteSettingsFile::write(doc, s,
                                         SettingsKey::Top | SettingsKey::Left | SettingsKey::Text),
                 SettingsKeys()); // each line already reads as its value
        QCOMPARE(doc.toBytes(), file);
        // After top changes, writing all keys reports Top plus the four keys missing from the
        // file. Left and Text still match, so they are not reported.
        s.top = 7;
        QCOMPARE(NoteSettingsFile::write(doc, s), SettingsKeys(SettingsKey::Top) |
                                                      SettingsKey::Width | SettingsKey::ColorF |
                                                      SettingsKey::ColorM | SettingsKey::Height);
    }

    // conflictCopyPath inserts a stamp of the given time before the extension.
    void conflictCopiesSayWhatTheyAre()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Pinlet.ini"));
        const QDateTime when(QDate(2026, 12, 13), QTime(10, 15, 0));
        const QString first = conflictCopyPath(file, when);
        QCOMPARE(first, dir.filePath(QStringLiteral("Pinlet (conflict 2026-12-13 101500).ini")));
        // An empty file at the first name is enough to make the next call pick a numbered name.
        QFile made(first);
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        // A second conflict in the same second never takes the first one's place.
        QCOMPARE(conflictCopyPath(file, when),
                 dir.filePath(QStringLiteral("Pinlet (conflict 2026-12-13 101500 2).ini")));
    }

    // Even though the hex line reads as the same value, write replaces it with the signed decimal
    // form.
    void hexIsWrittenBackInDecimal()
    {
        IniDocument doc = IniDocument::fromBytes("[edit]\ncolorM=0xFF0000FF\n");
        NoteSettingsFile::write(doc, NoteSettingsFile::read(doc));
        QCOMPARE(doc.value("edit", "colorM"), std::optional<QString>("-16776961"));
    }
};

QTEST_APPLESS_MAIN(tst_NoteSettings)
#include "tst_NoteSettings.moc"
