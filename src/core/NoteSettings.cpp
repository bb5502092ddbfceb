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

// Where each key lies and how its value is written, in the order of writing.
struct KeyPlace {
    SettingsKey key;
    const QString &section;
    QString name;
    QString (*text)(const NoteSettings &);
};

const KeyPlace kKeys[] = {
    {SettingsKey::Top, form, QStringLiteral("top"),
     [](const NoteSettings &s) { return QString::number(s.top); }},
    {SettingsKey::Left, form, QStringLiteral("left"),
     [](const NoteSettings &s) { return QString::number(s.left); }},
    {SettingsKey::Text, edit, QStringLiteral("text"), [](const NoteSettings &s) { return s.text; }},
    {SettingsKey::Width, form, QStringLiteral("width"),
     [](const NoteSettings &s) { return QString::number(s.width); }},
    {SettingsKey::ColorF, edit, QStringLiteral("colorF"),
     [](const NoteSettings &s) { return QString::number(s.colorF); }},
    {SettingsKey::ColorM, edit, QStringLiteral("colorM"),
     [](const NoteSettings &s) { return QString::number(s.colorM); }},
    {SettingsKey::Height, edit, QStringLiteral("height"),
     [](const NoteSettings &s) { return QString::number(s.height); }},
};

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

SettingsKeys write(IniDocument &document, const NoteSettings &settings, SettingsKeys keys)
{
    SettingsKeys changed;
    for (const KeyPlace &place : kKeys) {
        if (!keys.testFlag(place.key))
            continue;
        const QString text = place.text(settings);
        // A line that already reads as this value stays as it is, quotes, blanks and all.
        if (document.value(place.section, place.name) == std::optional<QString>(text))
            continue;
        document.setValue(place.section, place.name, text);
        changed |= place.key;
    }
    return changed;
}

SettingsKeys differences(const NoteSettings &a, const NoteSettings &b)
{
    SettingsKeys keys;
    for (const KeyPlace &place : kKeys) {
        if (place.text(a) != place.text(b))
            keys |= place.key;
    }
    return keys;
}

NoteSettings withKeys(NoteSettings a, const NoteSettings &b, SettingsKeys keys)
{
    if (keys.testFlag(SettingsKey::Top))
        a.top = b.top;
    if (keys.testFlag(SettingsKey::Left))
        a.left = b.left;
    if (keys.testFlag(SettingsKey::Text))
        a.text = b.text;
    if (keys.testFlag(SettingsKey::Width))
        a.width = b.width;
    if (keys.testFlag(SettingsKey::ColorF))
        a.colorF = b.colorF;
    if (keys.testFlag(SettingsKey::ColorM))
        a.colorM = b.colorM;
    if (keys.testFlag(SettingsKey::Height))
        a.height = b.height;
    return a;
}

} // namespace NoteSettingsFile
