#pragma once

#include <QString>

// The name under which the note of one settings file is reached: made from the file's real path
// (links and "." or ".." resolved, also when the file does not exist yet), so that every start
// from the same folder finds the same note and notes of other folders never meet. Hashed, so that
// the name is short and tells nothing of the path.
QString noteChannelName(const QString &settingsPath);
