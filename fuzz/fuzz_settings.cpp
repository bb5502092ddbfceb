// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a settings file. Reading never fails and always yields the
// seven values; a document left alone gives back its bytes; writing the values back, or a memo
// made of the input, and reading again gives the same values, and the lines not written keep
// their text.
#include "core/IniDocument.h"
#include "core/NoteSettings.h"
#include "core/OneLine.h"

#include <QByteArray>
#include <QSet>

#include <cstdint>
#include <cstdlib>

namespace
{

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniDocument document = IniDocument::fromBytes(bytes);
    check(document.toBytes() == bytes);
    const NoteSettings read = NoteSettingsFile::read(document);
    const QStringList linesBefore = document.lines();

    NoteSettingsFile::write(document, read);
    const IniDocument written = IniDocument::fromBytes(document.toBytes());
    check(NoteSettingsFile::read(written) == read);

    // A memo of the input's own characters, as a user might type or paste them.
    NoteSettings typed = read;
    typed.text = firstLine(QString::fromUtf8(bytes.right(64)));
    IniDocument changed = IniDocument::fromBytes(bytes);
    NoteSettingsFile::write(changed, typed, SettingsKey::Text);
    const IniDocument reread = IniDocument::fromBytes(changed.toBytes());
    check(NoteSettingsFile::read(reread) == typed);
    // Every line but the memo's reads as it did: written back, not read anew another way.
    const QStringList linesAfter = reread.lines();
    const QSet<QString> after(linesAfter.begin(), linesAfter.end());
    qsizetype same = 0;
    for (const QString &line : linesBefore)
        same += after.contains(line) ? 1 : 0;
    check(same >= linesBefore.size() - 1);
    return 0;
}
