#include "NoteSettings.h"

#include "WholeNumber.h"

namespace
{

const QString form = QStringLiteral("form");
const QString edit = QStringLiteral("edit");

qint32 readNumber(const IniDocument &document, const QString &section, const QString &key,
                  qint32 fallback)
{
    return readWholeNumber(document.value(section, key).value_or(QString()), fallback);
}

} // namespace

namespace NoteSettingsFile
{

NoteSettings read(const IniDocument &document)
{
    const NoteSettings defaults;
    NoteSettings s;
    s.top = readNumber(document, form, QStringLiteral("top"), defaults.top);
    s.left = readNumber(document, form, QStringLiteral("left"), defaults.left);
    s.width = readNumber(document, form, QStringLiteral("width"), defaults.width);
    // A key present with an empty value gives the empty text; only a missing one the default.
    s.text = document.value(edit, QStringLiteral("text")).value_or(defaults.text);
    s.colorF = readNumber(document, edit, QStringLiteral("colorF"), defaults.colorF);
    s.colorM = readNumber(document, edit, QStringLiteral("colorM"), defaults.colorM);
    s.height = readNumber(document, edit, QStringLiteral("height"), defaults.height);
    return s;
}

void write(IniDocument &document, const NoteSettings &settings)
{
    document.setValue(form, QStringLiteral("top"), QString::number(settings.top));
    document.setValue(form, QStringLiteral("left"), QString::number(settings.left));
    document.setValue(edit, QStringLiteral("text"), settings.text);
    document.setValue(form, QStringLiteral("width"), QString::number(settings.width));
    document.setValue(edit, QStringLiteral("colorF"), QString::number(settings.colorF));
    document.setValue(edit, QStringLiteral("colorM"), QString::number(settings.colorM));
    document.setValue(edit, QStringLiteral("height"), QString::number(settings.height));
}

} // namespace NoteSettingsFile
