#include "IniDocument.h"

#include "OneLine.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace
{

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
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

// Microsoft's Shift-JIS, as ICU names it.
const char *const kCp932 = "windows-31j";

std::optional<QString> decodeCp932(const QByteArray &bytes);

QString decode(const QByteArray &bytes, IniDocument::Encoding &encoding)
{
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = IniDocument::Encoding::Utf16LE;
        return QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        encoding = IniDocument::Encoding::Utf16BE;
        return QStringDecoder(QStringConverter::Utf16BE)(bytes.mid(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = IniDocument::Encoding::Utf8WithBom;
        return QStringDecoder(QStringConverter::Utf8)(bytes.mid(3));
    }
    encoding = IniDocument::Encoding::Utf8;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Not UTF-8: a file written through the Windows profile functions on a Japanese system is in
    // its code page, CP932 (Shift-JIS), which users bring along. Latin-1 takes any byte at all.
    if (const auto cp932 = decodeCp932(bytes)) {
        encoding = IniDocument::Encoding::Cp932;
        return *cp932;
    }
    encoding = IniDocument::Encoding::Latin1;
    return QString::fromLatin1(bytes);
}

std::optional<QString> decodeCp932(const QByteArray &bytes)
{
    QStringDecoder decoder(kCp932, QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt; // a Qt without ICU has no CP932
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The bytes of text in CP932, or nothing when it holds a character CP932 has not. Checked by
// reading the bytes back, as the converter may put a substitute in silently.
std::optional<QByteArray> encodeCp932(const QString &text)
{
    QStringEncoder encoder(kCp932, QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return std::nullopt;
    QByteArray bytes = encoder(text);
    if (encoder.hasError() || decodeCp932(bytes) != text)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> encodeLatin1(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
    }
    return text.toLatin1();
}

} // namespace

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

IniDocument IniDocument::fromBytes(const QByteArray &bytes)
{
    IniDocument doc;
    const QString text = decode(bytes, doc.m_encoding);
    if (text.isEmpty())
        return doc;
    if (text.contains(QStringLiteral("\r\n")))
        doc.m_newline = QStringLiteral("\r\n");
    doc.m_endsWithNewline = text.endsWith(u'\n') || text.endsWith(u'\r');

    // Split on CR LF, LF or a lone CR, as the profile functions do.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        doc.m_lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        doc.m_lines.append(text.mid(start));
    return doc;
}

QByteArray IniDocument::toBytes() const
{
    QString text = m_lines.join(m_newline);
    if (m_endsWithNewline && !m_lines.isEmpty())
        text += m_newline;
    std::optional<QByteArray> bytes;
    switch (m_encoding) {
    case Encoding::Utf16LE:
        break;
    case Encoding::Utf16BE:
        return QByteArray("\xFE\xFF") + QStringEncoder(QStringConverter::Utf16BE)(text);
    case Encoding::Utf8WithBom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Cp932:
        bytes = encodeCp932(text);
        break;
    case Encoding::Latin1:
        bytes = encodeLatin1(text);
        break;
    }
    // The bytes that made the file read as a legacy code page may have gone with a value
    // rewritten; what is left could then be taken for UTF-8 (or CP932) at the next read and come
    // back as other text. Such bytes do not hold the text either.
    IniDocument::Encoding readBackAs;
    if (bytes && decode(*bytes, readBackAs) == text)
        return *bytes;
    // A UTF-16 file, or a character the file's encoding cannot hold: UTF-16 with its mark, which
    // the Windows profile functions read too, rather than a character dropped or replaced.
    return QByteArray("\xFF\xFE") + QStringEncoder(QStringConverter::Utf16LE)(text);
}

int IniDocument::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const auto name = sectionName(m_lines[i]);
        if (name && sameName(*name, section))
            return i;
    }
    return -1;
}

std::optional<IniDocument::KeyLine> IniDocument::findKey(const QString &section,
                                                         const QString &key) const
{
    bool inSection = false;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (const auto name = sectionName(m_lines[i])) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        const auto kv = keyValue(m_lines[i]);
        if (kv && sameName(kv->key, key))
            return KeyLine{i, unquoteIniValue(kv->rawValue)};
    }
    return std::nullopt;
}

int IniDocument::endOfSection(int headerLine) const
{
    int end = headerLine + 1;
    int lastContent = headerLine;
    for (; end < m_lines.size(); ++end) {
        if (sectionName(m_lines[end]))
            break;
        if (!trimBlanks(m_lines[end]).isEmpty())
            lastContent = end;
    }
    return lastContent + 1; // after the section's last line that is not blank
}

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    if (const auto found = findKey(section, key))
        return found->value;
    return std::nullopt;
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString line = key + u'=' + quoteIniValue(firstLine(value));

    if (const auto found = findKey(section, key)) {
        m_lines[found->line] = line;
        return;
    }
    const int header = findSection(section);
    if (header >= 0) {
        m_lines.insert(endOfSection(header), line);
        return;
    }
    m_lines.append(u'[' + section + u']');
    m_lines.append(line);
}
