// SPDX-License-Identifier: MIT
#include "NoteSettings.h"

#include "WholeNumber.h"

#include <type_traits>
#include <variant>

namespace
{

const QString form = QStringLiteral("form");
const QString edit = QStringLiteral("edit");

// The member that holds a value, which also says how the file holds it: a whole number, or the
// text as it stands. Its default is the member's own (NoteSettings above).
using NumberField = qint32 NoteSettings::*;
using TextField = QString NoteSettings::*;
using Field = std::variant<NumberField, TextField>;

// One row per value the file keeps, in the order of writing: everything that reads, writes,
// compares or copies the settings goes through these rows, so a new key is one new row (and one
// member, and one flag).
struct Setting {
    SettingsKey key;
    const QString &section;
    QString name;
    Field field;
};

const Setting kSettings[] = {
    {SettingsKey::Top, form, QStringLiteral("top"), &NoteSettings::top},
    {SettingsKey::Left, form, QStringLiteral("left"), &NoteSettings::left},
    {SettingsKey::Text, edit, QStringLiteral("text"), &NoteSettings::text},
    {SettingsKey::Width, form, QStringLiteral("width"), &NoteSettings::width},
    {SettingsKey::ColorF, edit, QStringLiteral("colorF"), &NoteSettings::colorF},
    {SettingsKey::ColorM, edit, QStringLiteral("colorM"), &NoteSettings::colorM},
    {SettingsKey::Height, edit, QStringLiteral("height"), &NoteSettings::height},
};

// The value as its line says it.
QString valueText(const Setting &setting, const NoteSettings &settings)
{
    return std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), NumberField>)
                return QString::number(settings.*member);
            else
                return settings.*member;
        },
        setting.field);
}

// Reads one value into settings; a missing or malformed value leaves its default there.
void readValue(const Setting &setting, const IniDocument &document, NoteSettings &settings)
{
    const std::optional<QString> text = document.value(setting.section, setting.name);
    std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), NumberField>) {
                settings.*member = readWholeNumber(text.value_or(QString()), settings.*member);
            } else {
                // A key present with an empty value gives the empty text; only a missing one
                // the default.
                if (text)
                    settings.*member = *text;
            }
        },
        setting.field);
}

SettingsKeys everyKey()
{
    SettingsKeys keys;
    for (const Setting &setting : kSettings)
        keys |= setting.key;
    return keys;
}

} // namespace

namespace NoteSettingsFile
{

const SettingsKeys allKeys = everyKey();

NoteSettings read(const IniDocument &document)
{
    NoteSettings s;
    for (const Setting &setting : kSettings)
        readValue(setting, document, s);
    return s;
}

SettingsKeys write(IniDocument &document, const NoteSettings &settings, SettingsKeys keys)
{
    SettingsKeys changed;
    for (const Setting &setting : kSettings) {
        if (!keys.testFlag(setting.key))
            continue;
        const QString text = valueText(setting, settings);
        // A line that already reads as this value stays as it is, quotes, blanks and all.
        if (document.value(setting.section, setting.name) == std::optional<QString>(text))
            continue;
        document.setValue(setting.section, setting.name, text);
        changed |= setting.key;
    }
    return changed;
}

SettingsKeys differences(const NoteSettings &a, const NoteSettings &b)
{
    SettingsKeys keys;
    for (const Setting &setting : kSettings) {
        if (std::visit([&](auto member) { return a.*member != b.*member; }, setting.field))
            keys |= setting.key;
    }
    return keys;
}

NoteSettings withKeys(NoteSettings a, const NoteSettings &b, SettingsKeys keys)
{
    for (const Setting &setting : kSettings) {
        if (keys.testFlag(setting.key))
            std::visit([&](auto member) { a.*member = b.*member; }, setting.field);
    }
    return a;
}

} // namespace NoteSettingsFile
