#include "core/NoteSettings.h"

#include <QTest>

Q_DECLARE_METATYPE(NoteSettings)

class tst_NoteSettings : public QObject
{
    Q_OBJECT
private slots:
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
        QTest::newRow("width abc") << QByteArray("[form]\nwidth=abc\n") << d;
        QTest::newRow("width empty") << QByteArray("[form]\nwidth=\n") << d;
        QTest::newRow("top -50 stays")
            << QByteArray("[form]\ntop=-50\n") << with([](NoteSettings &s) { s.top = -50; });
        // Values that differ from the defaults, so that a value read and a fallback differ.
        QTest::newRow("colorM in hex") << QByteArray("[edit]\ncolorM=0xFF0000FF\n")
                                       << with([](NoteSettings &s) { s.colorM = -16776961; });
        // 0xFF0000FF in unsigned decimal: outside the decimal range, so the default, not the
        // -16776961 a wrap would give.
        QTest::newRow("colorF out of range") << QByteArray("[edit]\ncolorF=4278190335\n") << d;
        QTest::newRow("colorF transparent")
            << QByteArray("[edit]\ncolorF=0\n") << with([](NoteSettings &s) { s.colorF = 0; });
        QTest::newRow("height unclamped")
            << QByteArray("[edit]\nheight=500\n") << with([](NoteSettings &s) { s.height = 500; });
        QTest::newRow("empty text")
            << QByteArray("[edit]\ntext=\n") << with([](NoteSettings &s) { s.text.clear(); });
        QTest::newRow("text under another section") << QByteArray("[form]\ntext=nope\n") << d;
        QTest::newRow("keys in any case and place")
            << QByteArray("[EDIT]\nHEIGHT=20\n[Form]\nLeft=3\n") << with([](NoteSettings &s) {
                   s.height = 20;
                   s.left = 3;
               });
    }
    void eachKeyOnItsOwn()
    {
        QFETCH(QByteArray, file);
        QFETCH(NoteSettings, expected);
        QCOMPARE(NoteSettingsFile::read(IniDocument::fromBytes(file)), expected);
    }

    void defaultsWriteExactlyTheSevenValues()
    {
        IniDocument doc;
        NoteSettingsFile::write(doc, NoteSettings());
        QCOMPARE(QString::fromUtf8(doc.toBytes()), QStringLiteral("[form]\n"
                                                                  "top=100\n"
                                                                  "left=100\n"
                                                                  "width=200\n"
                                                                  "[edit]\n"
                                                                  "text=文字テスト\n"
                                                                  "colorF=-256\n"
                                                                  "colorM=-16777216\n"
                                                                  "height=15\n"));
    }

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

    void hexIsWrittenBackInDecimal()
    {
        IniDocument doc = IniDocument::fromBytes("[edit]\ncolorM=0xFF0000FF\n");
        NoteSettingsFile::write(doc, NoteSettingsFile::read(doc));
        QCOMPARE(doc.value("edit", "colorM"), std::optional<QString>("-16776961"));
    }
};

QTEST_APPLESS_MAIN(tst_NoteSettings)
#include "tst_NoteSettings.moc"
