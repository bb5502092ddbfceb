// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// A hold on a folder itself rather than on its name: a file reached through it stays the file in
// that folder when the folder is renamed or moved. On Linux the folder is opened once (O_PATH)
// and its files are reached as /proc/self/fd/N/name, so that every file operation, Qt's too,
// lands in the folder wherever it now is. Elsewhere it holds nothing, and files are reached by
// their names.
class FolderHandle
{
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    // Holds `folder`; false (holding nothing) where the system cannot, or the folder is missing.
    bool hold(const QString &folder);
    void release();
    bool isHeld() const { return m_fd >= 0; }
    // The path that reaches `fileName` in the folder held.
    QString pathOf(const QString &fileName) const;
    // The folder held was deleted (it cannot be made again under its name: that would be
    // another folder).
    bool isGone() const;

private:
    int m_fd = -1;
};
