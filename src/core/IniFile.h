#pragma once

#include "IniDocument.h"

#include <QString>

#include <optional>

// Reading and writing the settings file on disk.
namespace IniFile
{

// Far above any real note, small enough that a file that never ends is not read for ever.
inline constexpr qint64 kMaxBytes = 64 * 1024 * 1024;

// The file's document. A missing file reads as an empty one. A file that is there but cannot be
// read (not a regular file, not readable, larger than kMaxBytes, a read error) gives nothing: it
// must not be written over, or what it holds would be lost.
std::optional<IniDocument> load(const QString &path);

// Writes the document whole or not at all: the new content goes to a temporary file beside the
// real one (behind a symbolic link, the link's target), every write and the flush are checked,
// and only then is it renamed over the old file. In a folder that takes no new file, the file is
// written in place instead, and put back as it was when that fails. Only a regular file is ever
// replaced. On failure the old file is left as it was and the result is false.
bool save(const QString &path, const IniDocument &document);

} // namespace IniFile
