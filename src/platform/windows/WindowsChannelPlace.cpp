// SPDX-License-Identifier: MIT
#include "../ChannelPlace.h"
#include "../NoteLock.h"
#include "../ProgramProcess.h"

#include "../ChannelSocket.h"
#include "../SystemError.h"
#include "WindowsPath.h"
#include "WindowsUser.h"
#include "core/NoteIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <utility>

#include <windows.h>

namespace
{

// The lock is taken on a byte far past anything written, so that what the holder writes at the
// start of the file stays readable to others.
constexpr DWORD kLockOffsetHigh = 0x7fffffff;

class WindowsNoteLock final : public NoteLock
{
public:
    WindowsNoteLock(HANDLE file, bool writable, const QString &settingsPath, const QString &notice)
        : m_file(file), m_writable(writable), m_settingsPath(settingsPath), m_notice(notice)
    {
    }
    ~WindowsNoteLock() override
    {
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(m_file); // the lock goes with the handle
    }

    Take take(QString &error) override
    {
        if (lock(LOCKFILE_EXCLUSIVE_LOCK)) {
            m_held = true;
            return Take::Taken;
        }
        const DWORD code = GetLastError();
        if (code == ERROR_LOCK_VIOLATION)
            return Take::Held;
        error = QStringLiteral("cannot lock: %1").arg(systemError(code));
        return Take::Failed;
    }

    bool heldElsewhere() override
    {
        if (m_held)
            return false;
        if (lock(0)) {
            OVERLAPPED where{};
            where.OffsetHigh = kLockOffsetHigh;
            UnlockFileEx(m_file, 0, 1, 0, &where);
            return false;
        }
        return GetLastError() == ERROR_LOCK_VIOLATION;
    }

    QByteArray identity() const override
    {
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(m_file, &info))
            return {};
        return "file " + QByteArray::number(quint64(info.dwVolumeSerialNumber)) + ':' +
               QByteArray::number((quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
    }

    // Windows tells nobody who holds a lock on a file: the holder's own word counts, in a file
    // only this user can write.
    qint64 holderProgram(qint64 published) override { return published; }

    QByteArray publishedAddress() override
    {
        char buffer[4096];
        DWORD length = 0;
        OVERLAPPED where{};
        if (!ReadFile(m_file, buffer, sizeof buffer, &length, &where))
            return {};
        return QByteArray(buffer, qsizetype(length));
    }

    void publishAddress(const QByteArray &what) override
    {
        m_published = what;
        if (!m_writable || m_file == INVALID_HANDLE_VALUE)
            return;
        DWORD written = 0;
        OVERLAPPED where{};
        if (WriteFile(m_file, what.constData(), DWORD(what.size()), &written, &where) &&
            written == DWORD(what.size())) {
            LARGE_INTEGER end;
            end.QuadPart = what.size();
            if (SetFilePointerEx(m_file, end, nullptr, FILE_BEGIN))
                SetEndOfFile(m_file);
        }
    }

    Kept keepInPlace() override;
    QStringList placesToWatch() const override;
    QString notice() const override { return m_notice; }

    // The file beside the settings file this lock was opened as, or empty for one in the user's
    // temporary folder.
    QString besidePath;

private:
    bool lock(DWORD flags)
    {
        OVERLAPPED where{};
        where.OffsetHigh = kLockOffsetHigh;
        return LockFileEx(m_file, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where);
    }

    HANDLE m_file; // INVALID_HANDLE_VALUE while a deleted lock file cannot be made again
    bool m_writable;
    bool m_held = false;
    QString m_settingsPath;
    QString m_notice; // a lock file passed over
    QByteArray m_published;
};

// The settings file's real path (links resolved, where it is there).
QString realSettingsPath(const QString &settingsPath)
{
    const QFileInfo settings(settingsPath);
    return settings.canonicalFilePath().isEmpty() ? settings.absoluteFilePath()
                                                  : settings.canonicalFilePath();
}

QString besideLockPath(const QString &settingsPath)
{
    return QDir::toNativeSeparators(realSettingsPath(settingsPath) + QStringLiteral(".lock"));
}

HANDLE openLockFile(const QString &path, bool create, bool *writable)
{
    const std::wstring native = win32Path(path);
    const wchar_t *name = native.c_str();
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (create) {
        // A lock file made here is the user's alone: another user who could write it could
        // lock its byte, and the owner's note would never start.
        PSECURITY_DESCRIPTOR security = privateFileSecurityDescriptor();
        SECURITY_ATTRIBUTES attributes{sizeof attributes, security, FALSE};
        HANDLE file =
            CreateFileW(name, GENERIC_READ | GENERIC_WRITE, share, security ? &attributes : nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        LocalFree(security);
        if (file != INVALID_HANDLE_VALUE) {
            *writable = true;
            return file;
        }
    }
    *writable = false;
    return CreateFileW(name, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Puts a new lock file of the user's alone in the place of `path`, so that whoever holds the old
// one holds nothing a start finds. False and the reason where the folder or the old file's
// holder does not allow it.
bool replaceWithPrivateLockFile(const QString &path, QString *why)
{
    const QString made = QStringLiteral("%1.%2").arg(path).arg(
        QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    PSECURITY_DESCRIPTOR security = privateFileSecurityDescriptor();
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security, FALSE};
    HANDLE file =
        CreateFileW(win32Path(made).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                    security ? &attributes : nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(security);
    if (file == INVALID_HANDLE_VALUE) {
        *why = systemError(GetLastError());
        return false;
    }
    CloseHandle(file);
    if (!MoveFileExW(win32Path(made).c_str(), win32Path(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        *why = systemError(GetLastError());
        DeleteFileW(win32Path(made).c_str());
        return false;
    }
    return true;
}

// The lock file beside the settings file, where it can be trusted: the user's own, and where its
// access list lets others in (made by an earlier version, or copied in), made anew (`create`)
// since someone else may hold it, or passed over (a command). Says in `notice` what it found, and
// in `failure` why it is not open.
HANDLE openBesideLock(const QString &beside, bool create, bool *writable, QString *notice,
                      DWORD *failure)
{
    HANDLE file = openLockFile(beside, create, writable);
    *failure = GetLastError();
    if (file == INVALID_HANDLE_VALUE)
        return file;
    // A lock file another user owns is never trusted: its owner could lock its byte and keep
    // this user's note from ever starting, or write a channel of theirs into it.
    if (!ownedByCurrentUser(file)) {
        CloseHandle(file);
        *failure = ERROR_ACCESS_DENIED;
        *notice =
            QStringLiteral("the lock file %1 is another user's and is not trusted").arg(beside);
        return INVALID_HANDLE_VALUE;
    }
    // Windows tells nobody who holds a lock on a file: one that others could open may be held by
    // another user's program, which would keep this user's note from ever starting.
    if (!openToOthers(file))
        return file;
    CloseHandle(file);
    *notice =
        QStringLiteral("the lock file %1 is open to other users and is not trusted").arg(beside);
    *failure = ERROR_ACCESS_DENIED;
    if (!create)
        return INVALID_HANDLE_VALUE;
    QString why;
    if (!replaceWithPrivateLockFile(beside, &why)) {
        *notice += QStringLiteral("; cannot replace it: %1").arg(why);
        return INVALID_HANDLE_VALUE;
    }
    file = openLockFile(beside, create, writable);
    *failure = GetLastError();
    if (file == INVALID_HANDLE_VALUE || !ownedByCurrentUser(file) || openToOthers(file)) {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        *notice += QStringLiteral("; the one made in its place is not the user's alone");
        *failure = ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    *notice += QStringLiteral("; a new one was made in its place");
    return file;
}

// Whether `path` names the file open as `file`.
bool sameFile(HANDLE file, const QString &path)
{
    BY_HANDLE_FILE_INFORMATION open;
    if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &open))
        return false;
    HANDLE there = CreateFileW(win32Path(path).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (there == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION found;
    const bool same = GetFileInformationByHandle(there, &found) &&
                      found.dwVolumeSerialNumber == open.dwVolumeSerialNumber &&
                      found.nFileIndexHigh == open.nFileIndexHigh &&
                      found.nFileIndexLow == open.nFileIndexLow;
    CloseHandle(there);
    return same;
}

// Whether the file open as `file` has been deleted: where Windows deletes a file only when its
// last handle closes, its name stays until then, and no new file can be made under it.
bool deleted(HANDLE file)
{
    FILE_STANDARD_INFO info{};
    return file != INVALID_HANDLE_VALUE &&
           GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) &&
           info.DeletePending;
}

NoteLock::Kept WindowsNoteLock::keepInPlace()
{
    using Outcome = Kept::Outcome;
    if (!m_held || besidePath.isEmpty())
        return {};
    const QString beside = besideLockPath(m_settingsPath);
    const bool gone = deleted(m_file);
    if (!gone && sameFile(m_file, beside)) {
        besidePath = beside;
        return {};
    }
    // Deleted, replaced, or the settings file now leads elsewhere: the lock goes where the next
    // start looks. A deleted file this note holds open keeps its name from being made again.
    if (gone) {
        CloseHandle(std::exchange(m_file, INVALID_HANDLE_VALUE));
        m_writable = false;
    }
    bool writable = false;
    QString notice;
    DWORD failure = ERROR_SUCCESS;
    HANDLE file = openBesideLock(beside, true, &writable, &notice, &failure);
    if (file == INVALID_HANDLE_VALUE)
        return {Outcome::Lost,
                QStringLiteral("the lock file %1 is gone and cannot be made again: %2")
                    .arg(beside, notice.isEmpty() ? systemError(failure) : notice)};
    OVERLAPPED where{};
    where.OffsetHigh = kLockOffsetHigh;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
        const DWORD code = GetLastError();
        CloseHandle(file);
        if (code == ERROR_LOCK_VIOLATION)
            return {Outcome::TakenByAnotherNote,
                    QStringLiteral("the lock file %1 was replaced and a note started since holds "
                                   "it: two notes run on one settings file")
                        .arg(beside)};
        return {Outcome::Lost,
                QStringLiteral("the lock file %1 was replaced and cannot be locked: %2")
                    .arg(beside, systemError(code))};
    }
    if (m_file != INVALID_HANDLE_VALUE)
        CloseHandle(m_file);
    m_file = file;
    m_writable = writable;
    besidePath = beside;
    publishAddress(m_published);
    return {Outcome::TakenAgain,
            QStringLiteral("the lock file %1 was gone or replaced and is taken again%2")
                .arg(beside, notice.isEmpty() ? QString() : QStringLiteral(" (") + notice + u')')};
}

QStringList WindowsNoteLock::placesToWatch() const
{
    if (besidePath.isEmpty())
        return {};
    QStringList folders;
    for (const QString &path : {m_settingsPath, realSettingsPath(m_settingsPath)}) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

} // namespace

std::unique_ptr<NoteLock> openNoteLock(const QString &settingsPath, bool create, QString &error)
{
    const QString real = realSettingsPath(settingsPath);
    const QString beside = besideLockPath(settingsPath);
    // A lock file that is not to be trusted, and cannot be made anew, is passed over for the one
    // in the user's own temporary folder.
    QString notice;
    bool writable = false;
    DWORD besideFailure = ERROR_SUCCESS;
    HANDLE file = openBesideLock(beside, create, &writable, &notice, &besideFailure);
    if (!notice.isEmpty())
        qCWarning(lcChannel).noquote() << notice;
    if (file != INVALID_HANDLE_VALUE) {
        auto lock = std::make_unique<WindowsNoteLock>(file, writable, settingsPath, notice);
        lock->besidePath = beside;
        return lock;
    }
    const bool besideUntrusted = !notice.isEmpty();

    // The folder takes no new file: the lock lies in the user's own temporary folder, named
    // after the settings file's real path (Windows names files in UTF-16, held exactly).
    const QString fallback = QDir::toNativeSeparators(
        QDir::tempPath() + u'/' + noteChannelName("path " + real.toLower().toUtf8()) +
        QStringLiteral(".lock"));
    file = openLockFile(fallback, create, &writable);
    DWORD fallbackFailure = GetLastError();
    if (file != INVALID_HANDLE_VALUE) {
        if (ownedByCurrentUser(file)) {
            if (!notice.isEmpty())
                notice += QStringLiteral(": the lock lies in %1").arg(fallback);
            return std::make_unique<WindowsNoteLock>(file, writable, settingsPath, notice);
        }
        CloseHandle(file);
        fallbackFailure = ERROR_ACCESS_DENIED;
    }
    const auto missing = [](DWORD code) {
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    };
    if (!create && (besideUntrusted || missing(besideFailure)) && missing(fallbackFailure)) {
        error.clear();
        return nullptr;
    }
    error = QStringLiteral("%1: %2; %3: %4")
                .arg(beside, besideUntrusted ? notice : systemError(besideFailure), fallback,
                     systemError(fallbackFailure));
    return nullptr;
}

// The local socket is a named pipe, whose names all users and sessions share: the name carries
// the user and the session, so that notes of two people, or of one in two sessions, never meet,
// and the pipe's access list admits the user alone (WindowsChannelSocket.cpp).
QString channelServerName(const QString &name, QString &error)
{
    const QString user = currentUserSid();
    if (user.isEmpty()) {
        error = QStringLiteral("the user's identity cannot be read: %1")
                    .arg(systemError(GetLastError()));
        return {};
    }
    return QStringLiteral("\\\\.\\pipe\\pinlet-%1-%2-%3")
        .arg(user)
        .arg(currentSessionId())
        .arg(name);
}

QString channelFolderProblem(const QString &)
{
    return {}; // a named pipe takes no room on a disk
}

bool programRuns(qint64 pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return runs;
}

QString startableProgramPath()
{
    return QCoreApplication::applicationFilePath(); // UTF-16 names every file exactly
}
