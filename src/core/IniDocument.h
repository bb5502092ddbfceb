// SPDX-License-Identifier: MIT
#pragma once

#include "LineMarks.h"
#include "TextEncoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// A profile-style INI file held as the bytes it was read from, so that writing a key changes
// that one line and leaves every other section, key, comment and blank line byte for byte.
//
// Sections and keys are found by name, case-insensitively, wherever they stand; blanks around
// keys and values are trimmed and one pair of matching quotes around a value is stripped.
//
// Each line is decoded on its own: a line that is valid UTF-8 reads as UTF-8, whatever the other
// lines hold, so a stray byte in a comment never changes how the memo reads. Lines that are not
// UTF-8 read in one legacy code page for the whole file: CP932 (Shift-JIS) when all of them
// decode as CP932, else Latin-1, which takes any byte. UTF-16 files are read whole, with their
// byte-order mark or without one (found by the zero bytes of their ASCII characters).
//
// The cost is linear in the file: the document keeps the bytes once (a UTF-16 file's as UTF-8
// instead of them, where they are made again from it exactly) and a packed index of the lines
// that open a section or hold a key, at most half the file's size (LineMarks); other lines cost
// nothing but the bytes they take.
class IniDocument
{
public:
    // The encoding of the lines the note writes into the file: the one the file was read in, a
    // legacy code page only for a file whose non-ASCII lines are all in it.
    using Encoding = FileEncoding;

    // Reads a file's bytes (at most 2 GiB: the index holds 32-bit offsets). A caller that hands
    // them over (std::move) lets a UTF-16 file's bytes go once they are made UTF-8.
    static IniDocument fromBytes(QByteArray bytes);
    // A UTF-16 file with its byte-order mark, `fileSize` bytes, read as its text made UTF-8
    // (Utf8OfUtf16), without its bytes ever held whole. Its bytes are made again from the text:
    // the caller sees that originalBytes() gives them back exactly, as IniFile::read() does, or
    // reads it with fromBytes() instead.
    static IniDocument fromUtf16Text(QByteArray utf8, Encoding form, qsizetype fileSize);
    // The bytes to write: the lines not written to byte for byte, the written ones in the
    // document's encoding. When a written line cannot be held by it, or the lines would read back
    // as other text, the whole file becomes UTF-16 with a byte-order mark: nothing is lost.
    QByteArray toBytes() const;
    // toBytes() a piece at a time, so that a save of many megabytes does not hold them whole a
    // second time. piecewiseSize() is their size, or nothing where they must be made whole to be
    // told (a file that might be taken for UTF-16 without its mark): toBytes() then. Where it has
    // a size, writePieces() hands them to `write` in order, stops at the first piece it refuses,
    // and says whether it took them all.
    using Pieces = std::function<bool(QByteArrayView)>;
    std::optional<qint64> piecewiseSize() const;
    bool writePieces(const Pieces &write) const;

    std::optional<QString> value(const QString &section, const QString &key) const;
    // Replaces the key's line (unless it already reads as that value), appends a missing key at the
    // end of its section and a missing section at the end of the document. Values that would not
    // read back as written (blanks at their ends, quotes around them) are written in double quotes;
    // a value can hold no line break, so it is cut at the first one.
    void setValue(const QString &section, const QString &key, const QString &value);

    Encoding encoding() const;
    // The bytes the document was read from. A UTF-16 file's are made again from its text (see
    // m_original), at the cost of the file's size: originalSize() costs nothing.
    QByteArray originalBytes() const;
    qsizetype originalSize() const { return m_originalSize; }
    // Holds no line at all (a missing or empty file).
    bool isEmpty() const { return m_bytes.isEmpty() && m_added.empty(); }
    // Every line, decoded; costs what the whole file costs.
    QStringList lines() const;
    // The keys of the file as it was read, in their sections, with the values value() gives (the
    // first of a key that stands twice). Keys above the first section are left out.
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    std::vector<Entry> entries() const;

private:
    enum class Legacy { None, Cp932, Latin1 };
    // A line the note added: into an existing section (before the byte at `at`) or in a section
    // appended at the end.
    struct Added {
        qint32 at;
        QString section;
        QString key; // empty for a section's header
        QString text;
    };
    struct Found {
        std::optional<qint32> start; // a line of the file
        std::optional<std::size_t> added;
    };
    // A name searched for, as the file's names are compared with it.
    struct WantedName {
        const QString &name;
        QString folded;
        bool ascii; // the folded name is ASCII: only then can an ASCII name in the file be it
        quint8 hash;
    };
    static WantedName wantedName(const QString &name);

    void index();
    void indexLine(qint32 start, qint32 end);
    std::optional<qint32> findKeyLine(const QString &section, const QString &key) const;
    Found findKey(const QString &section, const QString &key) const;
    std::optional<LineMarks::Iterator> findSection(const QString &section) const;
    qint32 insertionPoint(LineMarks::Iterator header) const;
    qint32 lineEnd(qint32 start) const;
    bool isUtf8Line(qint32 start, qint32 end) const;
    QString decodeLine(qint32 start, qint32 end) const;
    QString lineText(qint32 start) const;
    QString markName(const LineMarks::Mark &mark) const;
    QByteArrayView asciiName(const LineMarks::Mark &mark) const;
    bool isNamed(const LineMarks::Mark &mark, const WantedName &wanted) const;
    Encoding writtenEncoding() const;
    qsizetype encodedSizeAtMost(Encoding encoding) const;
    bool encodeLines(Encoding encoding, const Pieces &put, bool asUtf8 = false) const;

    // The file as read, shared with the caller's copy. Empty for a UTF-16 file whose UTF-8 text
    // encodes back to exactly its bytes: held beside that text, they would make the document
    // twice the file's size or more (Japanese text takes more bytes in UTF-8 than in UTF-16).
    // Only a file that does not (a lone surrogate, an odd byte at the end) keeps them.
    QByteArray m_original;
    bool m_originalMadeAgain = false;
    qsizetype m_originalSize = 0;
    // The file without its byte-order mark: the same bytes as m_original, but a UTF-16 file's
    // text made UTF-8.
    QByteArray m_bytes;
    Encoding m_form = Encoding::Utf8; // which byte-order mark the file has, if any
    bool m_markless = false;          // UTF-16 found without its byte-order mark
    Legacy m_legacy = Legacy::None;
    bool m_hasNonAsciiUtf8 = false;
    qsizetype m_legacyLines = 0;
    // Made once, by index(), and never changed after: a copy of the document shares it, as it
    // shares the bytes, so that copying a document of millions of lines costs nothing.
    std::shared_ptr<LineMarks> m_marks = std::make_shared<LineMarks>();
    // A new file gets the system's line ends: Notepad before Windows 10 shows a file with bare
    // LFs as one line. An existing file keeps its own (index()).
#ifdef Q_OS_WIN
    QByteArray m_newline = "\r\n";
#else
    QByteArray m_newline = "\n";
#endif
    bool m_endsWithNewline = true;
    mutable std::map<QString, std::optional<qint32>> m_keyLines; // searches already made
    std::map<qint32, QString> m_replaced; // line start -> the line written in its place
    std::vector<Added> m_added;
};

// What names one key of one section as the file compares names (case-insensitively): equal for
// two spellings of the same key.
QString iniEntryId(const QString &section, const QString &key);
// How a one-line text is written so that reading gives back exactly that text.
QString quoteIniValue(const QString &value);
// What a value as it stands after "=" reads as.
QString unquoteIniValue(QStringView raw);
