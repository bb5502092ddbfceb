// libFuzzer target: any bytes as a settings file. Reading never fails and always yields the
// seven values; writing them back and reading again gives the same seven values.
#include "core/IniDocument.h"
#include "core/NoteSettings.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniDocument document = IniDocument::fromBytes(bytes);
    const NoteSettings read = NoteSettingsFile::read(document);

    NoteSettingsFile::write(document, read);
    const NoteSettings reread = NoteSettingsFile::read(IniDocument::fromBytes(document.toBytes()));
    if (!(reread == read))
        std::abort();
    return 0;
}
