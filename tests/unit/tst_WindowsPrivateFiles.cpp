// SPDX-License-Identifier: MIT
// The files the note makes on Windows are its user's: the lock file's access list, read back
// through the system, admits the user, SYSTEM and the Administrators, and nothing the folder
// would pass on to it.
#include "platform/NoteLock.h"
#include "platform/windows/WindowsUser.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <aclapi.h>
#include <sddl.h>

namespace
{
QString sidText(PSID sid)
{
    wchar_t *text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return {};
    const QString result = QString::fromWCharArray(text);
    LocalFree(text);
    return result;
}

bool runsUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
} // namespace

class tst_WindowsPrivateFiles : public QObject
{
    Q_OBJECT
private slots:
    void lockFileIsTheUsers()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString settings = folder.filePath(QStringLiteral("Pinlet.ini"));
        QString error;
        const std::unique_ptr<NoteLock> lock = openNoteLock(settings, true, error);
        QVERIFY2(lock, qPrintable(error));

        const QString lockFile = QDir::toNativeSeparators(settings + QStringLiteral(".lock"));
        PSID owner = nullptr;
        PACL access = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        QCOMPARE(GetNamedSecurityInfoW(reinterpret_cast<const wchar_t *>(lockFile.utf16()),
                                       SE_FILE_OBJECT,
                                       OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                       &owner, nullptr, &access, nullptr, &descriptor),
                 DWORD(ERROR_SUCCESS));
        const auto freeDescriptor = qScopeGuard([descriptor] { LocalFree(descriptor); });
        QVERIFY(access);
        QCOMPARE(sidText(owner), currentUserSid());

        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        QVERIFY(GetSecurityDescriptorControl(descriptor, &control, &revision));
        if (runsUnderWine() && !(control & SE_DACL_PROTECTED))
            QSKIP("Wine keeps no access list of a file: it makes one up from the Unix mode (the "
                  "owner and everyone else), whatever the program set");
        QVERIFY2(control & SE_DACL_PROTECTED, "the folder's entries are passed on to it");

        QStringList allowed;
        for (DWORD i = 0; i < access->AceCount; ++i) {
            void *entry = nullptr;
            QVERIFY(GetAce(access, i, &entry));
            const auto *header = static_cast<ACE_HEADER *>(entry);
            QCOMPARE(header->AceType, quint8(ACCESS_ALLOWED_ACE_TYPE));
            auto *allow = static_cast<ACCESS_ALLOWED_ACE *>(entry);
            allowed << sidText(&allow->SidStart);
        }
        allowed.sort();
        QStringList expected{currentUserSid(), QStringLiteral("S-1-5-18"),
                             QStringLiteral("S-1-5-32-544")};
        expected.sort();
        QCOMPARE(allowed, expected);
    }
};

QTEST_GUILESS_MAIN(tst_WindowsPrivateFiles)
#include "tst_WindowsPrivateFiles.moc"
