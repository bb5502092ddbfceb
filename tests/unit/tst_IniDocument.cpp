// SPDX-License-Identifier: MIT
#include "core/Cp932.h"
#include "core/IniDocument.h"
#include "core/TextEncoding.h"

#include <QStringEncoder>
#include <QTest>

class tst_IniDocument : public QObject
{
    Q_OBJECT
private slots:
    void findsKeys_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // "<missing>" when not found

        const QByteArray file = "; comment\n"
                                "stray=before any section\n"
                                "[Other]\ntop=1\n"
                                "[ FORM ]\n  Top = 7 \nleft=\"  quoted  \"\nwidth='single'\n"
                                "mixed=\"a'\nequals=a=b\nempty=\n"
                                "[edit]\ntext=hello world\n"
                                "[form]\nheight=99\n";
        QTest::newRow("case-insensitive section and key, trimmed") << file << "form"
                                                                   << "top"
                                                                   << "7";
        QTest::newRow("double quotes stripped") << file << "form"
                                                << "left"
                                                << "  quoted  ";
        QTest::newRow("single quotes stripped") << file << "form"
                                                << "width"
                                                << "single";
        QTest::newRow("unmatched quotes kept") << file << "form"
                                               << "mixed"
                                               << "\"a'";
        QTest::newRow("value holds =") << file << "form"
                                       << "equals"
                                       << "a=b";
        QTest::newRow("empty value") << file << "form"
                                     << "empty"
                                     << "";
        QTest::newRow("other section not mixed in") << file << "other"
                                                    << "left"
                                                    << "<missing>";
        QTest::newRow("second section of the same name") << file << "form"
                                                         << "height"
                                                         << "99";
        QTest::newRow("missing section") << file << "nothing"
                                         << "top"
                                         << "<missing>";
        QTest::newRow("missing key") << file << "edit"
                                     << "colorF"
                                     << "<missing>";
        QTest::newRow("key before any section") << file << ""
                                                << "stray"
                                                << "<missing>";
        QTest::newRow("CR LF lines") << QByteArray("[a]\r\nk=v\r\n") << "a"
                                     << "k"
                                     << "v";
        QTest::newRow("lone CR lines") << QByteArray("[a]\rk=v\r") << "a"
                                       << "k"
                                       << "v";
        QTest::newRow("no newline at end") << QByteArray("[a]\nk=v") << "a"
                                           << "k"
                                           << "v";
        QTest::newRow("unclosed section header") << QByteArray("[a\nk=v") << "a"
                                                 << "k"
                                                 << "v";
        QTest::newRow("empty file") << QByteArray() << "a"
                                    << "k"
                                    << "<missing>";
    }
    void findsKeys()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const auto value = IniDocument::fromBytes(file).value(section, key);
        QCOMPARE(value.value_or(QStringLiteral("<missing>")), expected);
    }

    // The index keeps each line's distance from the one before it, in one to five bytes: a key
    // is found at every distance, near and far, and so is what follows it.
    void findsKeysAtAnyDistance_data()
    {
        QTest::addColumn<int>("commentLength");
        // Distances from "[form]" to "top=" (the comment's length + 10) at each packing's edge.
        for (const int length : {0, 21, 22, 4085, 4086, 524277, 524278, 3 << 20})
            QTest::addRow("comment of %d bytes", length) << length;
    }
    void findsKeysAtAnyDistance()
    {
        QFETCH(int, commentLength);
        const QByteArray comment = "; " + QByteArray(commentLength, 'x') + '\n';
        const QByteArray file =
            "[form]\n" + comment + "top=7\nleft=8\n" + comment + "[edit]\ntext=memo\n";
        IniDocument doc = IniDocument::fromBytes(file);
        QCOMPARE(doc.value("form", "top"), std::optional<QString>("7"));
        QCOMPARE(doc.value("form", "left"), std::optional<QString>("8"));
        QCOMPARE(doc.value("edit", "text"), std::optional<QString>("memo"));
        QVERIFY(!doc.value("edit", "top"));
        // A key added to a section goes after its last line, before the next section.
        doc.setValue("form", "width", "90");
        QVERIFY(doc.toBytes().endsWith("left=8\n" + comment + "width=90\n[edit]\ntext=memo\n"));
    }

    // Names that are not ASCII, and those that fold to ASCII, compare as the file's names do.
    void findsNamesThatAreNotAscii_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // "<missing>" when not found
        QTest::newRow("Japanese section and key")
            << QStringLiteral("[セクション]\nキー=値\n[form]\nキー=別\n")
            << QStringLiteral("セクション") << QStringLiteral("キー") << QStringLiteral("値");
        QTest::newRow("Kelvin sign in the file, k asked for")
            << QStringLiteral("[form]\n\u212Aey=1\n") << "FORM"
            << "key"
            << "1";
        QTest::newRow("k in the file, Kelvin sign asked for")
            << QStringLiteral("[form]\nkey=1\n") << "form" << QStringLiteral("\u212Aey") << "1";
        QTest::newRow("long s in a section name")
            << QStringLiteral("[\u017Fection]\ntop=2\n") << "SECTION"
            << "top"
            << "2";
        QTest::newRow("accents are not folded away") << QStringLiteral("[form]\nkéy=1\n") << "form"
                                                     << "key"
                                                     << "<missing>";
        QTest::newRow("case of a letter that is not ASCII")
            << QStringLiteral("[FORM]\nÉTÉ=1\n") << "form" << QStringLiteral("été") << "1";
    }
    void findsNamesThatAreNotAscii()
    {
        QFETCH(QString, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const auto value = IniDocument::fromBytes(file.toUtf8()).value(section, key);
        QCOMPARE(value.value_or(QStringLiteral("<missing>")), expected);
    }

    // The index keeps one byte of a name's hash: among many names, some share it, and each is
    // still told apart from the others.
    void namesSharingAHashAreToldApart()
    {
        QByteArray file = "[メモ]\n";
        for (int i = 0; i < 600; ++i)
            file += QStringLiteral("キー%1=%2\n").arg(i).arg(i * 7).toUtf8();
        const IniDocument doc = IniDocument::fromBytes(file);
        for (int i = 0; i < 600; ++i) {
            QCOMPARE(doc.value(QStringLiteral("メモ"), QStringLiteral("キー%1").arg(i)),
                     std::optional<QString>(QString::number(i * 7)));
        }
    }

    // A UTF-16 file is decoded a slice at a time: a character split between two slices, a
    // surrogate pair among them, reads whole.
    void utf16ReadsWholeAcrossItsSlices_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("padding");
        // The slices are 256 KiB of the file past its mark; "[edit]\ntext=" is 12 characters.
        const int slice = 256 * 1024 / 2;
        QTest::newRow("LE, a pair split") << int(QStringConverter::Utf16LE) << slice - 12 - 1;
        QTest::newRow("BE, a pair split") << int(QStringConverter::Utf16BE) << slice - 12 - 1;
        QTest::newRow("LE, a pair at a slice's start")
            << int(QStringConverter::Utf16LE) << slice - 12;
    }
    void utf16ReadsWholeAcrossItsSlices()
    {
        QFETCH(int, encoding);
        QFETCH(int, padding);
        const QString text = QString(padding, u'a') + QStringLiteral("\U0001F600 and \u3042");
        const QString content = QStringLiteral("[edit]\ntext=") + text + QStringLiteral("\n");
        const auto utf16 = static_cast<QStringConverter::Encoding>(encoding);
        const QByteArray mark =
            utf16 == QStringConverter::Utf16LE ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        const QByteArray file = mark + QStringEncoder(utf16)(content);
        IniDocument doc = IniDocument::fromBytes(file);
        QCOMPARE(doc.value("edit", "text"), std::optional<QString>(text));
        // Found without its mark as well.
        QCOMPARE(IniDocument::fromBytes(file.sliced(2)).value("edit", "text"),
                 std::optional<QString>(text));
        doc.setValue("form", "top", "1");
        // Written back as UTF-16 again, the text made UTF-16 a slice at a time.
        QCOMPARE(doc.toBytes(), mark + QStringEncoder(utf16)(content + "[form]\ntop=1\n"));
        QCOMPARE(IniDocument::fromBytes(doc.toBytes()).value("edit", "text"),
                 std::optional<QString>(text));
    }

    void writingKeepsEverythingElse()
    {
        const QByteArray before = "; my notes\n"
                                  "[form]\n"
                                  "TOP=5\n"
                                  "custom=keep me\n"
                                  "\n"
                                  "[mine]\n"
                                  "x = 1 ; not a comment to us\n";
        IniDocument doc = IniDocument::fromBytes(before);
        doc.setValue("form", "top", "100");
        doc.setValue("form", "left", "30");
        doc.setValue("edit", "text", "hi");
        QCOMPARE(doc.toBytes(), QByteArray("; my notes\n"
                                           "[form]\n"
                                           "top=100\n"
                                           "custom=keep me\n"
                                           "left=30\n"
                                           "\n"
                                           "[mine]\n"
                                           "x = 1 ; not a comment to us\n"
                                           "[edit]\n"
                                           "text=hi\n"));
    }

    // A file keeps its own line ends; a new one (or one with a single line) gets the system's:
    // CR LF on Windows, where Notepad before Windows 10 shows bare LFs as one line.
    void keepsItsLineEnds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("written");
#ifdef Q_OS_WIN
        const QByteArray systems = "\r\n";
#else
        const QByteArray systems = "\n";
#endif
        QTest::newRow("CR LF") << QByteArray("[form]\r\ntop=5\r\n")
                               << QByteArray("[form]\r\ntop=5\r\nleft=7\r\n");
        QTest::newRow("LF") << QByteArray("[form]\ntop=5\n")
                            << QByteArray("[form]\ntop=5\nleft=7\n");
        QTest::newRow("new file") << QByteArray() << "[form]" + systems + "left=7" + systems;
    }
    void keepsItsLineEnds()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, written);
        IniDocument doc = IniDocument::fromBytes(file);
        doc.setValue("form", "left", "7");
        QCOMPARE(doc.toBytes(), written);
    }

    void textRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("文字テスト");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks at the ends") << QStringLiteral("  spaced  ");
        QTest::newRow("blanks at the start only") << QStringLiteral("  indented");
        QTest::newRow("tab at the end") << QStringLiteral("tab\t");
        QTest::newRow("double-quoted look") << QStringLiteral("\"quoted\"");
        QTest::newRow("single-quoted look") << QStringLiteral("'quoted'");
        QTest::newRow("lone quote") << QStringLiteral("\"");
        QTest::newRow("quote at one end") << QStringLiteral("\"half");
        QTest::newRow("equals and semicolon") << QStringLiteral("a=b; c");
        QTest::newRow("brackets") << QStringLiteral("[form]");
        QTest::newRow("long") << QString(100000, u'あ');
        QTest::newRow("emoji") << QStringLiteral("memo 📌 end");
    }
    void textRoundTrips()
    {
        QFETCH(QString, text);
        IniDocument doc;
        doc.setValue("edit", "text", text);
        const IniDocument reread = IniDocument::fromBytes(doc.toBytes());
        QCOMPARE(reread.value("edit", "text"), std::optional<QString>(text));
    }

    void lineBreaksCannotSplitTheFile()
    {
        IniDocument doc;
        doc.setValue("edit", "text", "first\n[form]\ntop=1");
        const IniDocument reread = IniDocument::fromBytes(doc.toBytes());
        QCOMPARE(reread.value("edit", "text"), std::optional<QString>("first"));
        QVERIFY(!reread.value("form", "top"));
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("text");
        const QString content = QStringLiteral("[edit]\ntext=メモ\n");
        QTest::newRow("UTF-8") << content.toUtf8() << int(IniDocument::Encoding::Utf8) << "メモ";
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + content.toUtf8()
                                        << int(IniDocument::Encoding::Utf8WithBom) << "メモ";
        QTest::newRow("UTF-16 LE")
            << QByteArray("\xFF\xFE") + QStringEncoder(QStringConverter::Utf16LE)(content)
            << int(IniDocument::Encoding::Utf16LE) << "メモ";
        QTest::newRow("UTF-16 BE")
            << QByteArray("\xFE\xFF") + QStringEncoder(QStringConverter::Utf16BE)(content)
            << int(IniDocument::Encoding::Utf16BE) << "メモ";
        // Written without a mark, as some editors and scripts do: found by its zero bytes.
        QTest::newRow("UTF-16 LE without a mark")
            << QByteArray(QStringEncoder(QStringConverter::Utf16LE)(content))
            << int(IniDocument::Encoding::Utf16LE) << "メモ";
        QTest::newRow("UTF-16 BE without a mark")
            << QByteArray(QStringEncoder(QStringConverter::Utf16BE)(content))
            << int(IniDocument::Encoding::Utf16BE) << "メモ";
        // Written by the Windows profile functions on a Japanese system: CP932, a comment too.
        QTest::newRow("Shift-JIS")
            << QByteArray("; \x83\x81\x83\x82\n[edit]\ntext=\x83\x81\x83\x82\n")
            << int(IniDocument::Encoding::Cp932) << "メモ";
        // Bytes that are neither UTF-8 nor CP932.
        QTest::newRow("Latin-1") << QByteArray("[edit]\ntext=\xFF caf\xE9\n")
                                 << int(IniDocument::Encoding::Latin1) << "ÿ café";
    }
    void encodings()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, encoding);
        QFETCH(QString, text);
        IniDocument doc = IniDocument::fromBytes(file);
        QCOMPARE(int(doc.encoding()), encoding);
        QCOMPARE(doc.value("edit", "text"), std::optional<QString>(text));
        doc.setValue("form", "top", "1");
        const QByteArray written = doc.toBytes();
        // The file keeps its encoding and byte-order mark.
        QCOMPARE(written.left(2), file.left(2));
        const IniDocument reread = IniDocument::fromBytes(written);
        QCOMPARE(int(reread.encoding()), encoding);
        QCOMPARE(reread.value("edit", "text"), std::optional<QString>(text));
        QCOMPARE(reread.value("form", "top"), std::optional<QString>("1"));
        // Every line that was not written stays byte for byte.
        QVERIFY(written.startsWith(file.left(file.indexOf("text="))));
    }

    // A memo in UTF-16 without a mark: read, and written back as it was found, without a mark,
    // each line the note does not change byte for byte.
    void marklessUtf16IsWrittenBackAsItWas_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::newRow("LE") << int(QStringConverter::Utf16LE);
        QTest::newRow("BE") << int(QStringConverter::Utf16BE);
    }
    void marklessUtf16IsWrittenBackAsItWas()
    {
        QFETCH(int, encoding);
        QStringEncoder encoder{static_cast<QStringConverter::Encoding>(encoding)};
        const QString before = QStringLiteral(
            "; メモ帳で保存\r\n[form]\r\ntop=10\r\nleft=20\r\n[edit]\r\ntext=日本語メモ\r\n"
            "colorF=-256\r\n");
        const QByteArray file = encoder(before);
        IniDocument doc = IniDocument::fromBytes(file);
        QCOMPARE(doc.value("edit", "text"), std::optional<QString>("日本語メモ"));
        QCOMPARE(doc.value("form", "left"), std::optional<QString>("20"));
        QCOMPARE(doc.toBytes(), file);
        doc.setValue("edit", "text", QStringLiteral("日本語メモ!"));
        QString after = before;
        after.replace(QStringLiteral("日本語メモ"), QStringLiteral("日本語メモ!"));
        QCOMPARE(doc.toBytes(), QByteArray(encoder(after)));
    }

    // A UTF-16 file is held as UTF-8 text, its bytes made again from it when asked for: they must
    // come back exactly as read, those of a file that its text does not give back included (a
    // lone surrogate, an odd byte at the end, a second mark).
    void utf16BytesComeBackExactly_data()
    {
        QTest::addColumn<QByteArray>("file");
        const auto le = [](const QString &text) {
            return QByteArray(QStringEncoder(QStringConverter::Utf16LE)(text));
        };
        const QString memo = QStringLiteral("[form]\r\ntop=10\r\n[edit]\r\ntext=日本語メモ\r\n");
        QTest::newRow("LE with its mark") << "\xFF\xFE" + le(memo);
        QTest::newRow("BE with its mark")
            << "\xFE\xFF" + QByteArray(QStringEncoder(QStringConverter::Utf16BE)(memo));
        QTest::newRow("LE without a mark") << le(memo);
        QTest::newRow("a lone surrogate")
            << "\xFF\xFE" + le(memo) + QByteArray("\x00\xD8", 2) + le(QStringLiteral("\r\n"));
        QTest::newRow("an odd byte at the end") << "\xFF\xFE" + le(memo) + QByteArray("x");
        QTest::newRow("a second mark") << "\xFF\xFE\xFF\xFE" + le(memo);
    }
    void utf16BytesComeBackExactly()
    {
        QFETCH(QByteArray, file);
        IniDocument doc = IniDocument::fromBytes(file);
        QCOMPARE(doc.originalSize(), file.size());
        QCOMPARE(doc.originalBytes(), file);
        QCOMPARE(doc.toBytes(), file);
    }

    // The text made UTF-8 gives back the UTF-16 it came from, a character split between slices
    // included (the document would otherwise keep the file's bytes beside it).
    void utf16IsMadeAgainAcrossSlices_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::newRow("LE") << int(QStringConverter::Utf16LE);
        QTest::newRow("BE") << int(QStringConverter::Utf16BE);
    }
    void utf16IsMadeAgainAcrossSlices()
    {
        QFETCH(int, encoding);
        const auto utf16 = static_cast<QStringConverter::Encoding>(encoding);
        // Characters of three bytes and one of a single byte, then one of four split 2 + 2.
        const qsizetype before = 256 * 1024 - 2;
        const QString text = QString(before / 3, QChar(0x3042)) + QString(before % 3, u'a') +
                             QStringLiteral("\U0001F600 end");
        const QByteArray bytes = QStringEncoder(utf16)(text);
        const QByteArray utf8 = utf8OfUtf16(bytes, utf16);
        QCOMPARE(utf8, text.toUtf8());
        QVERIFY(utf8EncodesAs(utf8, utf16, bytes));
        QVERIFY(!utf8EncodesAs(utf8, utf16, bytes.chopped(2)));
        QByteArray made("mark");
        appendUtf16OfUtf8(made, utf8, utf16);
        QCOMPARE(made, "mark" + bytes);
    }

    // A save writes the document a piece at a time: the pieces are the bytes toBytes() makes,
    // whatever the file's encoding, whether the note wrote to it or not. A file whose bytes must
    // be made whole to be told is left to toBytes().
    void piecesAreTheFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text"); // written into [edit] text; nothing for none
        QTest::addColumn<bool>("piecewise");
        const QString content = QStringLiteral("; メモ\r\n[edit]\r\ntext=メモ\r\n[form]\r\ntop=1");
        const QByteArray le = QStringEncoder(QStringConverter::Utf16LE)(content);
        const QByteArray be = QStringEncoder(QStringConverter::Utf16BE)(content);
        const QByteArray cp932 = "; \x83\x81\x83\x82\n[edit]\ntext=\x83\x81\x83\x82\n";
        for (const QString &text : {QString(), QStringLiteral("新しいメモ")}) {
            const QByteArray written = text.isNull() ? " as read" : ", written";
            QTest::newRow("UTF-8" + written) << content.toUtf8() << text << true;
            QTest::newRow("UTF-8 with its mark" + written)
                << "\xEF\xBB\xBF" + content.toUtf8() << text << true;
            QTest::newRow("UTF-16 LE" + written) << "\xFF\xFE" + le << text << true;
            QTest::newRow("UTF-16 BE" + written) << "\xFE\xFF" + be << text << true;
            QTest::newRow("UTF-16 LE, a lone surrogate" + written)
                << "\xFF\xFE" + le + QByteArray("\x00\xD8", 2) << text << true;
            QTest::newRow("Shift-JIS" + written) << cp932 << text << true;
            QTest::newRow("Latin-1" + written)
                << QByteArray("[edit]\ntext=\xFF caf\xE9\n") << text << text.isNull();
        }
        // A character past U+FFFF takes four bytes in UTF-8 and in UTF-16 alike.
        QTest::newRow("UTF-16 LE, a character past U+FFFF written")
            << "\xFF\xFE" + le << QStringLiteral("memo \U0001F4CC") << true;
        QTest::newRow("UTF-16 without its mark, as read") << le << QString() << true;
        QTest::newRow("UTF-16 without its mark, written") << le << QStringLiteral("x") << false;
        QTest::newRow("zero bytes written into UTF-8")
            << content.toUtf8() << QString(8, QChar(0)) << false;
        QTest::newRow("an empty file, written") << QByteArray() << QStringLiteral("x") << true;
    }
    void piecesAreTheFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        QFETCH(bool, piecewise);
        IniDocument doc = IniDocument::fromBytes(file);
        if (!text.isNull())
            doc.setValue("edit", "text", text);
        const std::optional<qint64> size = doc.piecewiseSize();
        QCOMPARE(size.has_value(), piecewise);
        if (!size)
            return;
        QByteArray pieces;
        QVERIFY(doc.writePieces([&pieces](QByteArrayView piece) {
            pieces += piece;
            return true;
        }));
        QCOMPARE(pieces, doc.toBytes());
        QCOMPARE(*size, pieces.size());
        // A piece refused (a write that failed) fails the whole.
        QVERIFY(!doc.writePieces([](QByteArrayView piece) { return piece.isEmpty(); }));
    }

    // Zero bytes in a file that is not UTF-16 leave it what it is.
    void zeroBytesAloneDoNotMakeUtf16()
    {
        const QByteArray file("[form]\ntop=3\nx=\0\0\0\0\0\0\0\0\0\0\n", 26);
        const IniDocument doc = IniDocument::fromBytes(file);
        QCOMPARE(int(doc.encoding()), int(IniDocument::Encoding::Utf8));
        QCOMPARE(doc.value("form", "top"), std::optional<QString>("3"));
    }

    void aCharacterTheEncodingCannotHoldMakesItUtf16_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("Korean into Shift-JIS")
            << QByteArray("; \x83\x81\x83\x82\n[edit]\ntext=x\n") << QStringLiteral("한국어");
        QTest::newRow("emoji into Shift-JIS")
            << QByteArray("; \x83\x81\x83\x82\n[edit]\ntext=x\n") << QStringLiteral("memo 📌");
        QTest::newRow("Japanese into Latin-1")
            << QByteArray("; caf\xE9\xFF\n[edit]\ntext=x\n") << QStringLiteral("メモ");
        // The only line that made the file read as Latin-1 is rewritten: the comment left would
        // then read as CP932, as other text.
        QTest::newRow("the last line only Latin-1 reads is rewritten")
            << QByteArray("; \x83\x81\n[edit]\ntext=\xFF\n") << QStringLiteral("x");
    }
    void aCharacterTheEncodingCannotHoldMakesItUtf16()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        IniDocument doc = IniDocument::fromBytes(file);
        const QString comment = doc.lines().first();
        doc.setValue("edit", "text", text);
        const QByteArray written = doc.toBytes();
        QVERIFY(written.startsWith("\xFF\xFE"));
        const IniDocument reread = IniDocument::fromBytes(written);
        QCOMPARE(int(reread.encoding()), int(IniDocument::Encoding::Utf16LE));
        QCOMPARE(reread.value("edit", "text"), std::optional<QString>(text));
        QCOMPARE(reread.lines().first(), comment);
    }

    // Each line is decoded on its own: one stray byte never changes how the others read, and the
    // lines not written stay byte for byte.
    void decodingPerLine_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("newMemo");
        QTest::addColumn<QByteArray>("written");
        const auto sjis = [](const QString &text) {
            return encodeCp932(text).value_or(QByteArray());
        };
        QTest::newRow("a stray Latin-1 byte in a comment, a UTF-8 memo")
            << QByteArray("; r\xE9sum\xE9\n[edit]\ntext=") +
                   QStringLiteral("会議は月曜 café\n").toUtf8()
            << QStringLiteral("会議は月曜 café") << QStringLiteral("火曜 ü")
            << QByteArray("; r\xE9sum\xE9\n[edit]\ntext=") + QStringLiteral("火曜 ü\n").toUtf8();
        QTest::newRow("a Shift-JIS comment, a UTF-8 memo")
            << sjis(QStringLiteral("; メモ帳\n")) + QStringLiteral("[edit]\ntext=会議\n").toUtf8()
            << QStringLiteral("会議") << QStringLiteral("新しいメモ")
            << sjis(QStringLiteral("; メモ帳\n")) +
                   QStringLiteral("[edit]\ntext=新しいメモ\n").toUtf8();
        QTest::newRow("a Shift-JIS file stays Shift-JIS")
            << sjis(QStringLiteral("; メモ帳\n[edit]\ntext=買い物\n")) << QStringLiteral("買い物")
            << QStringLiteral("新しいメモ")
            << sjis(QStringLiteral("; メモ帳\n[edit]\ntext=新しいメモ\n"));
        QTest::newRow("a Latin-1 memo in a UTF-8 file")
            << QByteArray("; \xC3\xA9t\xC3\xA9\n[edit]\ntext=caf\xE9\n") << QStringLiteral("café")
            << QStringLiteral("naïve")
            << QByteArray("; \xC3\xA9t\xC3\xA9\n[edit]\ntext=") +
                   QStringLiteral("naïve\n").toUtf8();
    }
    void decodingPerLine()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, memo);
        QFETCH(QString, newMemo);
        QFETCH(QByteArray, written);
        IniDocument doc = IniDocument::fromBytes(file);
        QCOMPARE(doc.value("edit", "text"), std::optional<QString>(memo));
        doc.setValue("edit", "text", memo);
        QCOMPARE(doc.toBytes(), file); // the same memo: the same bytes
        doc.setValue("edit", "text", newMemo);
        QCOMPARE(doc.toBytes(), written);
        QCOMPARE(IniDocument::fromBytes(written).value("edit", "text"),
                 std::optional<QString>(newMemo));
    }

    void notUtf8StillGivesNumbers()
    {
        // Bytes that are neither UTF-8 nor CP932 for a text, then plain ASCII numbers.
        const QByteArray file = "[edit]\ntext=\xFF\x80\ncolorF=-256\n[form]\ntop=42\n";
        IniDocument doc = IniDocument::fromBytes(file);
        QCOMPARE(doc.value("edit", "colorF"), std::optional<QString>("-256"));
        QCOMPARE(doc.value("form", "top"), std::optional<QString>("42"));
        QVERIFY(doc.value("edit", "text").has_value());
        // Written back as it was read.
        QCOMPARE(doc.toBytes(), file);
    }

    void nulBytesDoNotStopReading()
    {
        const QByteArray file("[form]\nx=a\0b\ntop=3\n", 19);
        QCOMPARE(IniDocument::fromBytes(file).value("form", "top"), std::optional<QString>("3"));
    }
};

QTEST_APPLESS_MAIN(tst_IniDocument)
#include "tst_IniDocument.moc"
