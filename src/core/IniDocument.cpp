// SPDX-License-Identifier: MIT
#include "IniDocument.h"

#include "Cp932.h"
#include "OneLine.h"
#include "TextEncoding.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isBlankByte(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

QStringView trimBlanks(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// The name of the section a line opens, if it opens one.
std::optional<QStringView> sectionName(QStringView line)
{
    const QStringView t = trimBlanks(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return trimBlanks(t.mid(1));
    return trimBlanks(t.mid(1, close - 1));
}

struct KeyValue {
    QStringView key;
    QStringView rawValue;
};

std::optional<KeyValue> keyValue(QStringView line)
{
    const QStringView t = trimBlanks(line);
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'['))
        return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return KeyValue{trimBlanks(t.first(eq)), t.mid(eq + 1)};
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One byte of a hash of a name as it compares, case-insensitively (of its case-folded form).
// Only narrows the search: a match is confirmed by comparing the names.
quint8 foldedNameHash(QStringView folded)
{
    quint32 hash = 2166136261u;
    for (const QChar c : folded)
        hash = (hash ^ c.unicode()) * 16777619u;
    return quint8(hash ^ (hash >> 8) ^ (hash >> 16) ^ (hash >> 24));
}

quint8 nameHash(QStringView name)
{
    return foldedNameHash(name.toString().toCaseFolded());
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Calls f(start, end) for each line of bytes[from, to), split on CR LF, LF or a lone CR as the
// profile functions do; end is where the line's break starts.
template <typename F> void forEachLine(const QByteArray &bytes, qint32 from, qint32 to, F &&f)
{
    const char *data = bytes.constData();
    // Without a carriage return anywhere, a line ends at the next line feed, which memchr finds
    // far faster than a loop over the bytes.
    const bool hasCarriageReturn = std::memchr(data + from, '\r', std::size_t(to - from));
    qint32 start = from;
    while (start < to) {
        qint32 end = to;
        if (!hasCarriageReturn) {
            const void *lf = std::memchr(data + start, '\n', std::size_t(to - start));
            if (lf)
                end = qint32(static_cast<const char *>(lf) - data);
        } else {
            end = start;
            while (end < to && !isLineBreak(data[end]))
                ++end;
        }
        f(start, end);
        if (end < to && data[end] == '\r' && end + 1 < to && data[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

} // namespace

QString iniEntryId(const QString &section, const QString &key)
{
    return section.toCaseFolded() + QChar(0) + key.toCaseFolded();
}

QString unquoteIniValue(QStringView raw)
{
    const QStringView t = trimBlanks(raw);
    if (t.size() >= 2 && isQuote(t.front()) && t.back() == t.front())
        return t.mid(1, t.size() - 2).toString();
    return t.toString();
}

QString quoteIniValue(const QString &value)
{
    const bool blankAtEnd = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()));
    const bool quotedLook =
        value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    if (blankAtEnd || quotedLook)
        return u'"' + value + u'"';
    return value;
}

IniDocument IniDocument::fromBytes(QByteArray bytes)
{
    IniDocument doc;
    doc.m_original = std::move(bytes);
    doc.m_originalSize = doc.m_original.size();
    QByteArrayView body(doc.m_original);
    doc.m_form = byteOrderMarkAtStart(body);
    body = body.sliced(byteOrderMark(doc.m_form).size());
    if (doc.m_form == Encoding::Utf8) {
        if (const auto form = marklessUtf16(body)) {
            doc.m_form = *form;
            doc.m_markless = true;
        }
    }
    if (isUtf16(doc.m_form)) {
        doc.m_bytes = utf8OfUtf16(body, utf16Of(doc.m_form));
        // Let go before the index is made, so that the bytes, the text and the index are never
        // held at once.
        if (utf8EncodesAs(doc.m_bytes, utf16Of(doc.m_form), body)) {
            doc.m_original = QByteArray();
            doc.m_originalMadeAgain = true;
        }
    } else {
        // The same bytes past the mark, not a copy: the document holds them once (m_original
        // keeps them alive as long as it lives).
        doc.m_bytes =
            body.size() == doc.m_originalSize
                ? doc.m_original
                : QByteArray::fromRawData(
                      doc.m_original.constData() + (doc.m_originalSize - body.size()), body.size());
    }
    doc.index();
    return doc;
}

IniDocument IniDocument::fromUtf16Text(QByteArray utf8, Encoding form, qsizetype fileSize)
{
    IniDocument doc;
    doc.m_form = form;
    doc.m_bytes = std::move(utf8);
    doc.m_originalMadeAgain = true;
    doc.m_originalSize = fileSize;
    doc.index();
    return doc;
}

void IniDocument::index()
{
    const char *data = m_bytes.constData();
    const auto size = qint32(m_bytes.size());
    if (m_bytes.contains('\n'))
        m_newline = m_bytes.contains("\r\n") ? "\r\n" : "\n";
    m_endsWithNewline = size == 0 || isLineBreak(data[size - 1]);

    // First the code page of the lines that are not UTF-8, which decides how each of them reads;
    // a file that is ASCII or UTF-8 as a whole has no such line.
    const bool ascii = isAscii(data, data + size);
    const bool utf8 = ascii || isValidUtf8(data, data + size);
    m_hasNonAsciiUtf8 = !ascii && utf8;
    forEachLine(m_bytes, 0, utf8 ? 0 : size, [&](qint32 start, qint32 end) {
        if (isAscii(data + start, data + end))
            return;
        if (isValidUtf8(data + start, data + end)) {
            m_hasNonAsciiUtf8 = true;
            return;
        }
        ++m_legacyLines;
        // One line CP932 cannot decode makes the file's code page Latin-1.
        if (m_legacy != Legacy::Latin1)
            m_legacy = decodeCp932(QByteArrayView(data + start, end - start)) ? Legacy::Cp932
                                                                              : Legacy::Latin1;
    });

    // At most one mark for each "=" or "[".
    m_marks = std::make_shared<LineMarks>();
    m_marks->reserve(
        std::size_t(std::count(data, data + size, '=') + std::count(data, data + size, '[')),
        std::size_t(size));
    // Then the lines that open a section or hold a key. The bytes "[", ";" and "=" at these
    // places are those characters in every encoding read here (a CP932 second byte is 0x40 or
    // above), so only a name with other bytes in it needs its line decoded. Only lines with a "["
    // or a "=" in them are looked at: the search jumps from one to the next.
    const auto next = [&](char c, qint32 from) {
        const void *found = std::memchr(data + from, c, std::size_t(size - from));
        return found ? qint32(static_cast<const char *>(found) - data) : size;
    };
    qint32 nextEquals = next('=', 0);
    qint32 nextBracket = next('[', 0);
    qint32 pos = 0; // a line's start: everything before it is indexed
    while (pos < size) {
        if (nextEquals < pos)
            nextEquals = next('=', pos);
        if (nextBracket < pos)
            nextBracket = next('[', pos);
        const qint32 hit = std::min(nextEquals, nextBracket);
        if (hit >= size)
            break;
        qint32 start = hit;
        while (start > pos && !isLineBreak(data[start - 1]))
            --start;
        const qint32 end = lineEnd(hit);
        indexLine(start, end);
        pos = end + ((end + 1 < size && data[end] == '\r' && data[end + 1] == '\n') ? 2 : 1);
    }
}

void IniDocument::indexLine(qint32 start, qint32 end)
{
    const char *data = m_bytes.constData();
    const char *p = data + start;
    const char *e = data + end;
    while (p != e && isBlankByte(*p))
        ++p;
    if (p == e || *p == ';')
        return;
    const bool section = *p == '[';
    const char *nameEnd = nullptr;
    if (section) {
        nameEnd = static_cast<const char *>(std::memchr(p, ']', std::size_t(e - p)));
        nameEnd = nameEnd ? nameEnd : e;
        ++p;
    } else {
        nameEnd = static_cast<const char *>(std::memchr(p, '=', std::size_t(e - p)));
        if (!nameEnd)
            return;
    }
    LineMarks::Mark mark;
    mark.start = start;
    mark.section = section;
    mark.ascii = isAscii(p, nameEnd);
    if (!mark.ascii) {
        const QString line = decodeLine(start, end);
        const auto name = section ? sectionName(line) : std::optional<QStringView>();
        const auto kv = section ? std::optional<KeyValue>() : keyValue(line);
        if (!name && !kv)
            return;
        mark.nameHash = nameHash(section ? *name : kv->key);
    }
    m_marks->append(mark);
}

qint32 IniDocument::lineEnd(qint32 start) const
{
    const char *data = m_bytes.constData();
    const auto size = qint32(m_bytes.size());
    qint32 end = start;
    while (end < size && !isLineBreak(data[end]))
        ++end;
    return end;
}

bool IniDocument::isUtf8Line(qint32 start, qint32 end) const
{
    return isValidUtf8(m_bytes.constData() + start, m_bytes.constData() + end);
}

QString IniDocument::decodeLine(qint32 start, qint32 end) const
{
    const QByteArrayView bytes(m_bytes.constData() + start, end - start);
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    if (m_legacy == Legacy::Cp932) {
        if (auto text = decodeCp932(bytes))
            return *text;
    }
    return QString::fromLatin1(bytes.data(), bytes.size());
}

QString IniDocument::lineText(qint32 start) const
{
    const auto replaced = m_replaced.find(start);
    if (replaced != m_replaced.end())
        return replaced->second;
    return decodeLine(start, lineEnd(start));
}

QString IniDocument::markName(const LineMarks::Mark &mark) const
{
    const QString line = lineText(mark.start);
    if (mark.section)
        return sectionName(line).value_or(QStringView()).toString();
    const auto kv = keyValue(line);
    return kv ? kv->key.toString() : QString();
}

// The name of a mark whose name is ASCII, where it stands in the file, without its blanks. A line
// the note wrote over holds the same name (it was found by it), so the file's bytes tell it.
QByteArrayView IniDocument::asciiName(const LineMarks::Mark &mark) const
{
    const char *data = m_bytes.constData();
    const char *fileEnd = data + m_bytes.size();
    const char *p = data + mark.start;
    while (isBlankByte(*p)) // the line holds its "[" or "=" after its blanks
        ++p;
    const char *end = p;
    if (mark.section) {
        end = ++p;
        while (end != fileEnd && *end != ']' && !isLineBreak(*end))
            ++end;
    } else {
        while (*end != '=')
            ++end;
    }
    while (p != end && isBlankByte(*p))
        ++p;
    while (end != p && isBlankByte(end[-1]))
        --end;
    return QByteArrayView(p, end);
}

IniDocument::WantedName IniDocument::wantedName(const QString &name)
{
    QString folded = name.toCaseFolded();
    const bool ascii =
        std::all_of(folded.cbegin(), folded.cend(), [](QChar c) { return c.unicode() < 0x80; });
    const quint8 hash = foldedNameHash(folded);
    return WantedName{name, std::move(folded), ascii, hash};
}

// Whether the mark's line names `wanted`, compared as sameName() does. A name of ASCII bytes is
// compared where it stands; another only when its hash matches, once decoded.
bool IniDocument::isNamed(const LineMarks::Mark &mark, const WantedName &wanted) const
{
    if (!mark.ascii)
        return mark.nameHash == wanted.hash && sameName(markName(mark), wanted.name);
    if (!wanted.ascii)
        return false; // an ASCII name folds to ASCII
    const QByteArrayView name = asciiName(mark);
    if (name.size() != wanted.folded.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (char16_t(asciiLower(name[i])) != wanted.folded[i].unicode())
            return false;
    }
    return true;
}

std::optional<qint32> IniDocument::findKeyLine(const QString &section, const QString &key) const
{
    // The file's own lines never move: what a search found, or did not, holds for good.
    const QString id = iniEntryId(section, key);
    const auto known = m_keyLines.find(id);
    if (known != m_keyLines.end())
        return known->second;
    const WantedName wantedSection = wantedName(section);
    const WantedName wantedKey = wantedName(key);
    bool inSection = false;
    std::optional<qint32> found;
    for (const LineMarks::Mark &mark : *m_marks) {
        if (mark.section) {
            inSection = isNamed(mark, wantedSection);
            continue;
        }
        if (inSection && isNamed(mark, wantedKey)) {
            found = mark.start;
            break;
        }
    }
    m_keyLines.emplace(id, found);
    return found;
}

IniDocument::Found IniDocument::findKey(const QString &section, const QString &key) const
{
    if (const auto start = findKeyLine(section, key))
        return Found{start, std::nullopt};
    for (std::size_t i = 0; i < m_added.size(); ++i) {
        const Added &added = m_added[i];
        if (!added.key.isEmpty() && sameName(added.section, section) && sameName(added.key, key))
            return Found{std::nullopt, i};
    }
    return {};
}

std::optional<LineMarks::Iterator> IniDocument::findSection(const QString &section) const
{
    const WantedName wanted = wantedName(section);
    for (auto mark = m_marks->begin(); mark != m_marks->end(); ++mark) {
        if (mark->section && isNamed(*mark, wanted))
            return mark;
    }
    return std::nullopt;
}

// Where a key added to a section goes: after the section's last line that is not blank.
qint32 IniDocument::insertionPoint(LineMarks::Iterator header) const
{
    const char *data = m_bytes.constData();
    const auto size = qint32(m_bytes.size());
    const qint32 headerEnd = lineEnd(header->start);
    qint32 next = size;
    for (auto mark = ++header; mark != m_marks->end(); ++mark) {
        if (mark->section) {
            next = mark->start;
            break;
        }
    }
    qint32 pos = next;
    while (pos > headerEnd) {
        // The line before pos, without its line break.
        qint32 end = pos;
        if (end < size || m_endsWithNewline) {
            if (data[end - 1] == '\n' && end - 2 >= 0 && data[end - 2] == '\r')
                end -= 2;
            else if (isLineBreak(data[end - 1]))
                end -= 1;
        }
        qint32 start = end;
        while (start > 0 && !isLineBreak(data[start - 1]))
            --start;
        if (start <= headerEnd && end <= headerEnd)
            break;
        const char *p = data + start;
        while (p != data + end && isBlankByte(*p))
            ++p;
        if (p != data + end)
            break;
        pos = start;
    }
    return pos;
}

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const Found found = findKey(section, key);
    if (found.start) {
        const QString line = lineText(*found.start);
        return unquoteIniValue(keyValue(line)->rawValue);
    }
    if (found.added) {
        const QString &line = m_added[*found.added].text;
        return unquoteIniValue(keyValue(line)->rawValue);
    }
    return std::nullopt;
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString line = key + u'=' + quoteIniValue(firstLine(value));

    const Found found = findKey(section, key);
    if (found.start) {
        // A line that already reads as that value keeps its bytes, quotes and blanks.
        const QString old = lineText(*found.start);
        if (unquoteIniValue(keyValue(old)->rawValue) != firstLine(value))
            m_replaced[*found.start] = line;
        return;
    }
    if (found.added) {
        m_added[*found.added].text = line;
        return;
    }
    if (const auto header = findSection(section)) {
        m_added.push_back(Added{insertionPoint(*header), section, key, line});
        return;
    }
    // A section added earlier, at the end: the key goes after its last line.
    for (auto i = m_added.size(); i-- > 0;) {
        if (sameName(m_added[i].section, section) && m_added[i].at == qint32(m_bytes.size())) {
            m_added.insert(m_added.begin() + std::ptrdiff_t(i) + 1,
                           Added{m_added[i].at, section, key, line});
            return;
        }
    }
    const auto end = qint32(m_bytes.size());
    m_added.push_back(Added{end, section, QString(), u'[' + section + u']'});
    m_added.push_back(Added{end, section, key, line});
}

IniDocument::Encoding IniDocument::writtenEncoding() const
{
    if (isUtf16(m_form))
        return m_form;
    // A file written in a code page (on Windows, by the profile functions) stays in it; a file
    // that holds UTF-8 text gets UTF-8, whatever a comment's stray byte says.
    if (m_legacy != Legacy::None && !m_hasNonAsciiUtf8)
        return m_legacy == Legacy::Cp932 ? Encoding::Cp932 : Encoding::Latin1;
    return m_form;
}

IniDocument::Encoding IniDocument::encoding() const
{
    return writtenEncoding();
}

namespace
{

// Where encodeLines() puts the file: the document's bytes as they are, or those of a UTF-16 file
// made UTF-16 again a piece at a time (each piece whole lines), never its whole text at once.
class LinesOut
{
public:
    LinesOut(std::optional<QStringConverter::Encoding> utf16, const IniDocument::Pieces &put)
        : m_utf16(utf16), m_put(put)
    {
    }
    // Bytes of the document, or a line encoded as the document's encoding writes it (UTF-8 in a
    // UTF-16 file). Once a piece is refused, nothing more is put.
    void append(QByteArrayView bytes)
    {
        if (bytes.isEmpty() || !m_taken)
            return;
        m_last = bytes.back();
        m_taken = m_utf16 ? utf16SlicesOfUtf8(bytes, *m_utf16, m_put) : m_put(bytes);
    }
    // The last byte appended, as the document holds it.
    char last() const { return m_last; }
    bool taken() const { return m_taken; }

private:
    std::optional<QStringConverter::Encoding> m_utf16;
    const IniDocument::Pieces &m_put;
    char m_last = 0;
    bool m_taken = true;
};

} // namespace

// The most bytes encodeLines() puts: the written lines take at most three bytes of UTF-8 a
// character, or two of UTF-16.
qsizetype IniDocument::encodedSizeAtMost(Encoding encoding) const
{
    qsizetype written = 0;
    for (const auto &[start, text] : m_replaced)
        written += 3 * text.size();
    for (const Added &a : m_added)
        written += 3 * (a.text.size() + m_newline.size());
    return (isUtf16(encoding) ? 2 : 1) * m_bytes.size() + written;
}

// Puts the document's bytes with the written lines in `encoding` (those of a UTF-16 file as UTF-8
// when `asUtf8`); says false when `put` refused a piece, or when the lines would not all read back
// as they are (what was put is then not the file).
bool IniDocument::encodeLines(Encoding encoding, const Pieces &put, bool asUtf8) const
{
    const bool legacy = encoding == Encoding::Cp932 || encoding == Encoding::Latin1;
    qsizetype legacyLines = m_legacyLines;
    bool legacyReplaced = false;
    for (const auto &[start, text] : m_replaced) {
        if (!isUtf8Line(start, lineEnd(start))) {
            --legacyLines;
            legacyReplaced = true;
        }
    }
    const qsizetype untouchedLegacy = legacyLines;
    bool latin1Only = false; // a legacy line that CP932 cannot decode is left or written

    // Each written line in the encoding; those that come out as legacy lines checked below.
    QList<std::pair<QByteArray, const QString *>> legacyWritten;
    const auto encode = [&](const QString &text) -> std::optional<QByteArray> {
        if (!legacy)
            return text.toUtf8();
        const auto bytes = encoding == Encoding::Cp932 ? encodeCp932(text) : encodeLatin1(text);
        if (!bytes)
            return std::nullopt;
        if (isValidUtf8(*bytes)) {
            // Bytes that are also UTF-8 read as UTF-8.
            if (QString::fromUtf8(*bytes) != text)
                return std::nullopt;
            return bytes;
        }
        ++legacyLines;
        if (!decodeCp932(*bytes))
            latin1Only = true;
        legacyWritten.append({*bytes, &text});
        return bytes;
    };

    LinesOut out(isUtf16(encoding) && !asUtf8 ? std::optional(utf16Of(encoding)) : std::nullopt,
                 put);
    std::vector<const Added *> added;
    for (const Added &a : m_added)
        added.push_back(&a);
    std::stable_sort(added.begin(), added.end(),
                     [](const Added *a, const Added *b) { return a->at < b->at; });
    auto nextAdded = added.begin();
    auto nextReplaced = m_replaced.begin();
    constexpr qint32 kNone = std::numeric_limits<qint32>::max();
    qint32 copied = 0;
    const auto size = qint32(m_bytes.size());
    for (;;) {
        const qint32 addedAt = nextAdded != added.end() ? (*nextAdded)->at : kNone;
        const qint32 replacedAt = nextReplaced != m_replaced.end() ? nextReplaced->first : kNone;
        if (addedAt == kNone && replacedAt == kNone)
            break;
        if (addedAt <= replacedAt) {
            out.append(QByteArrayView(m_bytes.constData() + copied, addedAt - copied));
            copied = addedAt;
            if (addedAt == size && size > 0 && !m_endsWithNewline && !isLineBreak(out.last()))
                out.append(m_newline);
            const auto bytes = encode((*nextAdded)->text);
            if (!bytes)
                return false;
            out.append(*bytes);
            out.append(m_newline);
            ++nextAdded;
        } else {
            out.append(QByteArrayView(m_bytes.constData() + copied, replacedAt - copied));
            const auto bytes = encode(nextReplaced->second);
            if (!bytes)
                return false;
            out.append(*bytes);
            copied = lineEnd(replacedAt);
            ++nextReplaced;
        }
    }
    out.append(QByteArrayView(m_bytes.constData() + copied, size - copied));
    if (!out.taken())
        return false;

    // The code page the lines that are not UTF-8 read in must stay the one they were read in,
    // and each written legacy line must read back as itself in it.
    // A Latin-1 file whose rewritten lines were the ones CP932 cannot decode would read as CP932.
    if (m_legacy == Legacy::Latin1 && !latin1Only) {
        if (!legacyReplaced) {
            latin1Only = true;
        } else {
            forEachLine(m_bytes, 0, size, [&](qint32 start, qint32 end) {
                if (latin1Only || m_replaced.count(start) || isUtf8Line(start, end))
                    return;
                latin1Only = !decodeCp932(QByteArrayView(m_bytes.constData() + start, end - start));
            });
        }
    }
    Legacy after = Legacy::None;
    if (legacyLines > 0)
        after = !latin1Only && hasCp932() ? Legacy::Cp932 : Legacy::Latin1;
    if (untouchedLegacy > 0 && after != m_legacy)
        return false;
    for (const auto &[bytes, text] : legacyWritten) {
        const QString back = after == Legacy::Cp932 ? decodeCp932(bytes).value_or(QString())
                                                    : QString::fromLatin1(bytes);
        if (back != *text)
            return false;
    }
    return true;
}

QByteArray IniDocument::originalBytes() const
{
    if (!m_originalMadeAgain)
        return m_original;
    QByteArray bytes;
    bytes.reserve(m_originalSize);
    if (!m_markless)
        bytes += byteOrderMark(m_form);
    appendUtf16OfUtf8(bytes, m_bytes, utf16Of(m_form));
    return bytes;
}

QByteArray IniDocument::toBytes() const
{
    if (m_replaced.empty() && m_added.empty())
        return originalBytes();
    // A file found without its mark is written back without one.
    const QByteArrayView mark = m_markless ? QByteArrayView() : byteOrderMark(m_form);
    const Encoding encoding = writtenEncoding();
    std::optional<QByteArray> file = QByteArray();
    // Taken at once: an array that grew as it went would be copied, old and new held at once.
    file->reserve(mark.size() + encodedSizeAtMost(encoding));
    *file += mark;
    if (!encodeLines(encoding, [&file](QByteArrayView piece) {
            *file += piece;
            return true;
        }))
        file.reset();
    const QByteArrayView body = file ? QByteArrayView(*file).sliced(mark.size()) : QByteArrayView();
    // Zero bytes that a memo brought into a file of bytes may make it look like UTF-16 without
    // its mark to the next start: such a file is written as UTF-16 with its mark below.
    if (file && !isUtf16(m_form) && !marklessUtf16(body))
        return *file;
    if (file && isUtf16(m_form)) {
        // A file that the new text would no longer show to be UTF-16 gets its mark after all.
        if (m_markless && marklessUtf16(body) != m_form)
            return file->prepend(byteOrderMark(m_form));
        return *file;
    }
    // A character the file's encoding cannot hold, or lines that would read back as other text:
    // UTF-16 with its mark, which the Windows profile functions read too, rather than a
    // character dropped or replaced.
    const QStringList all = lines();
    const QString newline = QString::fromLatin1(m_newline);
    const QString text = all.join(newline) + (all.isEmpty() ? QString() : newline);
    return byteOrderMark(Encoding::Utf16LE).toByteArray() +
           QStringEncoder(QStringConverter::Utf16LE)(text);
}

std::optional<qint64> IniDocument::piecewiseSize() const
{
    if (m_replaced.empty() && m_added.empty())
        return m_originalSize;
    // Whether the new text still shows itself to be UTF-16 without its mark is told by all of it.
    if (m_markless)
        return std::nullopt;
    // A UTF-16 file's size is counted from its text in UTF-8, which is well formed (made by
    // QString), rather than made UTF-16 twice.
    const bool utf16 = isUtf16(m_form);
    qint64 size = byteOrderMark(m_form).size();
    bool zero = false;
    const auto count = [&size, &zero, utf16](QByteArrayView piece) {
        size += utf16 ? utf16SizeOfUtf8(piece) : piece.size();
        zero = zero || std::memchr(piece.data(), 0, std::size_t(piece.size()));
        return true;
    };
    const bool encoded = encodeLines(writtenEncoding(), count, true);
    // Lines that do not read back make the file UTF-16 whole; zero bytes in a file of bytes may
    // make it look like UTF-16 (see toBytes()).
    if (!encoded || (zero && !isUtf16(m_form)))
        return std::nullopt;
    return size;
}

bool IniDocument::writePieces(const Pieces &write) const
{
    if (m_replaced.empty() && m_added.empty()) {
        if (!m_originalMadeAgain)
            return write(m_original);
        return (m_markless || write(byteOrderMark(m_form))) &&
               utf16SlicesOfUtf8(m_bytes, utf16Of(m_form), write);
    }
    return write(m_markless ? QByteArrayView() : byteOrderMark(m_form)) &&
           encodeLines(writtenEncoding(), write);
}

std::vector<IniDocument::Entry> IniDocument::entries() const
{
    std::vector<Entry> result;
    QSet<QString> seen;
    std::optional<QString> section;
    for (const LineMarks::Mark &mark : *m_marks) {
        const QString line = lineText(mark.start);
        if (mark.section) {
            section = sectionName(line).value_or(QStringView()).toString();
            continue;
        }
        const auto kv = keyValue(line);
        if (!section || !kv)
            continue;
        const QString key = kv->key.toString();
        const QString id = iniEntryId(*section, key);
        if (!seen.contains(id)) {
            seen.insert(id);
            result.push_back(Entry{*section, key, unquoteIniValue(kv->rawValue)});
        }
    }
    return result;
}

QStringList IniDocument::lines() const
{
    QStringList result;
    std::vector<const Added *> added;
    for (const Added &a : m_added)
        added.push_back(&a);
    std::stable_sort(added.begin(), added.end(),
                     [](const Added *a, const Added *b) { return a->at < b->at; });
    auto nextAdded = added.begin();
    forEachLine(m_bytes, 0, qint32(m_bytes.size()), [&](qint32 start, qint32) {
        for (; nextAdded != added.end() && (*nextAdded)->at <= start; ++nextAdded)
            result.append((*nextAdded)->text);
        result.append(lineText(start));
    });
    for (; nextAdded != added.end(); ++nextAdded)
        result.append((*nextAdded)->text);
    return result;
}
