#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A profile-style INI file held as its lines, so that writing a key changes that one line and
// leaves every other section, key, comment and blank line as it was.
//
// Sections and keys are found by name, case-insensitively, wherever they stand; blanks around
// keys and values are trimmed and one pair of matching quotes around a value is stripped.
class IniDocument
{
public:
    enum class Encoding { Utf8, Utf8WithBom, Utf16LE, Utf16BE, Cp932, Latin1 };

    // Reads a file's bytes. UTF-16 and UTF-8 with a byte-order mark are read as such; other bytes
    // as UTF-8 when they are valid UTF-8, else as CP932 (Shift-JIS) when they decode cleanly, else
    // as Latin-1.
    static IniDocument fromBytes(const QByteArray &bytes);
    // The bytes to write, in the encoding the document was read in; when the text holds a
    // character that encoding cannot hold, UTF-16 with a byte-order mark, so nothing is lost.
    QByteArray toBytes() const;

    std::optional<QString> value(const QString &section, const QString &key) const;
    // Replaces the key's line, appends a missing key at the end of its section and a missing
    // section at the end of the document. Values that would not read back as written (blanks at
    // their ends, quotes around them) are written in double quotes; a value can hold no line
    // break, so it is cut at the first one.
    void setValue(const QString &section, const QString &key, const QString &value);

    Encoding encoding() const { return m_encoding; }
    const QStringList &lines() const { return m_lines; }

private:
    struct KeyLine {
        int line = -1;
        QString value;
    };
    std::optional<KeyLine> findKey(const QString &section, const QString &key) const;
    int findSection(const QString &section) const;
    int endOfSection(int headerLine) const;

    QStringList m_lines;
    QString m_newline = QStringLiteral("\n");
    bool m_endsWithNewline = true;
    Encoding m_encoding = Encoding::Utf8;
};

// How a one-line text is written so that reading gives back exactly that text.
QString quoteIniValue(const QString &value);
// What a value as it stands after "=" reads as.
QString unquoteIniValue(QStringView raw);
