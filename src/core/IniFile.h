#pragma once

#include "IniDocument.h"

#include <QString>

// Reading and writing the settings file on disk.
namespace IniFile
{

// The file's document; a missing or unreadable file reads as an empty one.
IniDocument load(const QString &path);

// Writes the document whole or not at all: the new content goes to a temporary file beside the
// real one (behind a symbolic link, the link's target), is flushed to disk and then renamed over
// it. On failure the old file is untouched and the result is false.
bool save(const QString &path, const IniDocument &document);

} // namespace IniFile
