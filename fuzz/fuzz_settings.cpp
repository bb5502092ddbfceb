// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as a settings file. Reading never fails and always yields the
// seven values; a document left alone gives back its bytes, and a document's pieces are its bytes;
// writing the values back, or a memo made of the input, and reading again gives the same values,
// and the lines not written keep their text.
#include "core/IniDocument.h"
#include "core/NoteSettings.h"
#include "core/OneLine.h"

#include <QByteArray>
#include <QSet>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace
{

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A save writes a document a piece at a time where it can: the pieces are its bytes, and their
// size is what the save checks against.
void checkPieces(const IniDocument &document)
{
    const std::optional<qint64> size = document.piecewiseSize();
    if (!size)
        return;
    QByteArray pieces;
    check(document.writePieces([&pieces](QByteArrayView piece) {
        pieces.append(piece);
        return true;
    }));
    check(pieces == document.toBytes());
    check(pieces.size() == *size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniDocument document = IniDocument::fromBytes(bytes);
    check(document.toBytes() == bytes);
    const NoteSettings read = NoteSettingsFile::read(document);
    const QStringList linesBefore = document.lines();

    checkPieces(document);

    NoteSettingsFile::write(document, read);
    checkPieces(document);
    const IniDocument written = IniDocument::fromBytes(document.toBytes());
    check(NoteSettingsFile::read(written) == read);

    // A memo of the input's own characters, as a user might type or paste them.
    NoteSettings typed = read;
    typed.text = firstLine(QString::fromUtf8(bytes.right(64)));
    IniDocument changed = IniDocument::fromBytes(bytes);
    NoteSettingsFile::write(changed, typed, SettingsKey::Text);
    checkPieces(changed);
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
