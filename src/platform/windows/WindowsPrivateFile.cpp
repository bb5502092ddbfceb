// SPDX-License-Identifier: MIT
// Part of core (see core/FileExchange.h). A file made in a folder takes the folder's inherited
// access list: in C:\Pinlet every user of the PC could read and change the memo. It is given its
// own list instead, protected from the folder's entries.
#include "core/FileExchange.h"

#include "platform/SystemError.h"
#include "platform/windows/WindowsPath.h"
#include "platform/windows/WindowsUser.h"

#include <QFile>
#include <QLoggingCategory>

#include <aclapi.h>
#include <windows.h>

Q_LOGGING_CATEGORY(lcPrivateFile, "pinlet.files")

namespace
{
// The access list `path` was given by someone rather than passed on by its folder; null where it
// has none of its own. LocalFree() `descriptor`.
PACL chosenAccessList(const QString &path, PSECURITY_DESCRIPTOR *descriptor)
{
    PACL list = nullptr;
    if (GetNamedSecurityInfoW(win32Path(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &list, nullptr, descriptor) != ERROR_SUCCESS)
        return nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(*descriptor, &control, &revision) ||
        !(control & SE_DACL_PROTECTED))
        return nullptr;
    return list;
}
} // namespace

void makeFilePrivate(QFile &file, const QFileInfo &replaced)
{
    // The read-only attribute, which Qt sets from the permissions (a read-only file is refused
    // before anything is made in its place: platform/windows/WindowsFileExchange.cpp).
    file.setPermissions(replaced.exists() ? replaced.permissions()
                                          : QFile::ReadOwner | QFile::WriteOwner);

    PSECURITY_DESCRIPTOR theirs = nullptr;
    PACL list =
        replaced.exists() ? chosenAccessList(replaced.absoluteFilePath(), &theirs) : nullptr;
    PSECURITY_DESCRIPTOR ours = nullptr;
    if (!list) {
        ours = privateFileSecurityDescriptor();
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        if (!ours || !GetSecurityDescriptorDacl(ours, &present, &list, &defaulted) || !present) {
            qCWarning(lcPrivateFile, "cannot keep %s to its user: no access list: %s",
                      qPrintable(file.fileName()), qPrintable(systemError(GetLastError())));
            LocalFree(ours);
            LocalFree(theirs);
            return;
        }
    }
    // By name: Qt's handle has no right to change the list; the owner has.
    const DWORD result = SetNamedSecurityInfoW(
        const_cast<wchar_t *>(win32Path(file.fileName()).c_str()), SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, list,
        nullptr);
    if (result != ERROR_SUCCESS)
        qCWarning(lcPrivateFile, "cannot keep %s to its user: %s", qPrintable(file.fileName()),
                  qPrintable(systemError(result)));
    LocalFree(ours);
    LocalFree(theirs);
}
