// SPDX-License-Identifier: MIT
// The files the note makes on Windows are its user's: the access lists of the lock file, the
// settings file and a conflict copy, read back through the system, admit the user, SYSTEM and the
// Administrators, and nothing the folder would pass on to them.
#include "core/IniFile.h"
#include "core/NoteSettings.h"
#include "core/SettingsStore.h"
#include "platform/NoteLock.h"
#include "platform/windows/WindowsUser.h"

#include <QDir>
#include <QFile>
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

// What the system says of a file's access list: its owner, whether the folder's entries are
// kept out, and whom it lets in (sorted); "denied" for an entry that is not an allowing one.
struct AccessList {
    QString owner;
    bool protectedFromFolder = false;
    QStringList allowed;
};

bool readAccessList(const QString &path, AccessList *list, QString *error)
{
    const QString native = QDir::toNativeSeparators(path);
    PSID owner = nullptr;
    PACL access = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD result =
        GetNamedSecurityInfoW(reinterpret_cast<const wchar_t *>(native.utf16()), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &access, nullptr, &descriptor);
    if (result != ERROR_SUCCESS) {
        *error = QStringLiteral("GetNamedSecurityInfoW: %1").arg(result);
        return false;
    }
    const auto freeDescriptor = qScopeGuard([descriptor] { LocalFree(descriptor); });
    list->owner = sidText(owner);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    list->protectedFromFolder = control & SE_DACL_PROTECTED;
    for (DWORD i = 0; access && i < access->AceCount; ++i) {
        void *entry = nullptr;
        if (!GetAce(access, i, &entry))
            continue;
        if (static_cast<ACE_HEADER *>(entry)->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            list->allowed << QStringLiteral("denied");
            continue;
        }
        list->allowed << sidText(&static_cast<ACCESS_ALLOWED_ACE *>(entry)->SidStart);
    }
    list->allowed.sort();
    return true;
}

QByteArray settingsFileWith(const QString &text)
{
    NoteSettings settings;
    settings.text = text;
    IniDocument document;
    NoteSettingsFile::write(document, settings, NoteSettingsFile::allKeys);
    return document.toBytes();
}
} // namespace

class tst_WindowsPrivateFiles : public QObject
{
    Q_OBJECT
private slots:
    void filesTheNoteMakesAreTheUsers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("the lock file") << "lock";
        QTest::newRow("a new settings file") << "new";
        QTest::newRow("a settings file that took the folder's list") << "replaced";
        QTest::newRow("a conflict copy") << "conflict";
    }

    void filesTheNoteMakesAreTheUsers()
    {
        QFETCH(QString, file);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString settings = folder.filePath(QStringLiteral("Pinlet.ini"));
        QString made;
        std::unique_ptr<NoteLock> lock;
        if (file == u"lock") {
            QString error;
            lock = openNoteLock(settings, true, error);
            QVERIFY2(lock, qPrintable(error));
            // Made private at once, not found open to others and made again.
            QVERIFY2(lock->notice().isEmpty(), qPrintable(lock->notice()));
            made = settings + QStringLiteral(".lock");
        } else if (file == u"new") {
            const IniFile::Saved saved = IniFile::saveBytes(settings, settingsFileWith("mine"));
            QVERIFY2(saved, qPrintable(saved.errorString));
            made = settings;
        } else if (file == u"replaced") {
            // Made as any other program makes a file: with the folder's list.
            QFile other(settings);
            QVERIFY(other.open(QIODevice::WriteOnly));
            QVERIFY(other.write(settingsFileWith("theirs")) > 0);
            other.close();
            const IniFile::Saved saved = IniFile::saveBytes(settings, settingsFileWith("mine"));
            QVERIFY2(saved, qPrintable(saved.errorString));
            made = settings;
        } else {
            // The note last saw "old", the user typed "mine" and another program wrote "theirs".
            QFile other(settings);
            QVERIFY(other.open(QIODevice::WriteOnly));
            QVERIFY(other.write(settingsFileWith("theirs")) > 0);
            other.close();
            SettingsBase base;
            base.file = NoteSettings();
            base.file->text = QStringLiteral("old");
            base.note = *base.file;
            NoteSettings mine = *base.file;
            mine.text = QStringLiteral("mine");
            const SettingsStored stored = storeSettings(settings, base, mine);
            QVERIFY2(stored, qPrintable(stored.errorString));
            QVERIFY(!stored.conflictCopy.isEmpty());
            made = stored.conflictCopy;
        }

        AccessList list;
        QString error;
        QVERIFY2(readAccessList(made, &list, &error), qPrintable(error));
        QCOMPARE(list.owner, currentUserSid());
        QStringList expected{currentUserSid(), QStringLiteral("S-1-5-18"),
                             QStringLiteral("S-1-5-32-544")};
        expected.sort();
        // Wine shows this much too: it makes a list up from the Unix mode, which admits everyone
        // (S-1-1-0) to a file the folder's list was left to.
        QVERIFY(list.allowed.contains(currentUserSid()));
        for (const QString &allowed : std::as_const(list.allowed))
            QVERIFY2(expected.contains(allowed), qPrintable(allowed + " is let in"));
        if (runsUnderWine() && !list.protectedFromFolder)
            QSKIP("Wine keeps no access list of a file: it makes one up from the Unix mode (the "
                  "owner and everyone else), whatever the program set; the rest is not seen");
        QVERIFY2(list.protectedFromFolder, "the folder's entries are passed on to it");
        QCOMPARE(list.allowed, expected);
    }

    // A lock file others could open (made by an earlier version, or copied in) may be held by
    // another user's program, and Windows does not say by whom: the note makes a new one of its
    // own in its place rather than wait for good behind a lock it cannot tell from a note's.
    void lockFileOpenToOthersIsMadeAnew()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString settings = folder.filePath(QStringLiteral("Pinlet.ini"));
        const QString lockFile = QDir::toNativeSeparators(settings + QStringLiteral(".lock"));
        // Everyone (WD) may do anything with it, and someone has locked the note's byte.
        PSECURITY_DESCRIPTOR everyone = nullptr;
        QVERIFY(ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:P(A;;FA;;;WD)", SDDL_REVISION_1, &everyone, nullptr));
        SECURITY_ATTRIBUTES attributes{sizeof attributes, everyone, FALSE};
        HANDLE other = CreateFileW(reinterpret_cast<const wchar_t *>(lockFile.utf16()),
                                   GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        LocalFree(everyone);
        QVERIFY(other != INVALID_HANDLE_VALUE);
        const auto closeOther = qScopeGuard([other] { CloseHandle(other); });
        OVERLAPPED where{};
        where.OffsetHigh = 0x7fffffff; // the byte the note locks
        QVERIFY(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                           &where));

        QString error;
        const std::unique_ptr<NoteLock> lock = openNoteLock(settings, true, error);
        QVERIFY2(lock, qPrintable(error));
        QCOMPARE(lock->take(error), NoteLock::Take::Taken);
        QVERIFY2(lock->notice().contains(QStringLiteral("open to other users")),
                 qPrintable(lock->notice()));
        // Every later start finds the note's new lock file.
        const std::unique_ptr<NoteLock> later = openNoteLock(settings, false, error);
        QVERIFY2(later, qPrintable(error));
        QVERIFY(later->heldElsewhere());
    }
};

QTEST_GUILESS_MAIN(tst_WindowsPrivateFiles)
#include "tst_WindowsPrivateFiles.moc"
