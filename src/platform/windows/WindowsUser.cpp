// SPDX-License-Identifier: MIT
#include "WindowsUser.h"

#include <memory>
#include <vector>

#include <aclapi.h>
#include <sddl.h>

namespace
{

// Deleter for OwnedHandle, so that every return after a successful open, early ones included,
// closes the token or process handle.
struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// The TOKEN_USER of a process's token; empty where it cannot be read.
std::vector<char> tokenUser(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    const OwnedHandle owned(token);
    DWORD size = 0;
    // The first call passes no buffer and only reports the needed size in `size`; its expected
    // failure is ignored. A size still 0 means the token gave nothing, and an empty vector is
    // returned.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<char> user(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size))
        return {};
    return user;
}

// `user` must be a non-empty result of tokenUser; the SID points into the vector, so it is valid
// only while that vector lives.
PSID sidOf(std::vector<char> &user)
{
    return reinterpret_cast<TOKEN_USER *>(user.data())->User.Sid;
}

} // namespace

QString currentUserSid()
{
    std::vector<char> user = tokenUser(GetCurrentProcess());
    if (user.empty())
        return {};
    wchar_t *text = nullptr;
    // The string the call allocates is released with LocalFree below.
    if (!ConvertSidToStringSidW(sidOf(user), &text))
        return {};
    const QString sid = QString::fromWCharArray(text);
    LocalFree(text);
    return sid;
}

DWORD currentSessionId()
{
    DWORD session = 0;
    // The result is not checked: where the lookup fails, session 0 is returned.
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return session;
}

bool processIsCurrentUsers(DWORD processId)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return false;
    const OwnedHandle owned(process);
    std::vector<char> theirs = tokenUser(process);
    // Either token being unreadable gives false, so a process whose owner cannot be told is never
    // taken for the user's.
    std::vector<char> ours = tokenUser(GetCurrentProcess());
    return !theirs.empty() && !ours.empty() && EqualSid(sidOf(theirs), sidOf(ours));
}

bool ownedByCurrentUser(HANDLE object)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    std::vector<char> ours = tokenUser(GetCurrentProcess());
    // `owner` points into `descriptor`, so it is compared before the descriptor is freed.
    const bool same = owner && !ours.empty() && EqualSid(owner, sidOf(ours));
    LocalFree(descriptor);
    return same;
}

bool openToOthers(HANDLE object)
{
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                        nullptr, &descriptor) != ERROR_SUCCESS)
        return true;
    const QString user = currentUserSid();
    // An empty SID of our own means no entry can be matched, so the list is counted as open.
    bool others = !list || user.isEmpty(); // no list at all lets everyone in
    // The loop ends at the first allowing entry for anyone else. For entries user, S-1-5-18 and
    // S-1-5-32-545, the third sets `others` and stops it.
    for (DWORD i = 0; !others && i < list->AceCount; ++i) {
        void *entry = nullptr;
        if (!GetAce(list, i, &entry)) {
            others = true;
            break;
        }
        if (static_cast<ACE_HEADER *>(entry)->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue; // an entry that denies lets nobody in
        wchar_t *text = nullptr;
        if (!ConvertSidToStringSidW(&static_cast<ACCESS_ALLOWED_ACE *>(entry)->SidStart, &text)) {
            others = true;
            break;
        }
        const QString sid = QString::fromWCharArray(text);
        LocalFree(text);
        // S-1-5-18: SYSTEM; S-1-5-32-544: the Administrators.
        others =
            sid != user && sid != QLatin1String("S-1-5-18") && sid != QLatin1String("S-1-5-32-544");
    }
    // `list` lies inside `descriptor` and is not used after this.
    LocalFree(descriptor);
    return others;
}

namespace
{
// Each %1 in `accessList` becomes the user's SID. With "(A;;FA;;;%1)" and SID S-1-5-21-x, the text
// is "O:S-1-5-21-xD:P(A;;FA;;;S-1-5-21-x)". The result is null if the SID or the conversion fails.
PSECURITY_DESCRIPTOR descriptorFor(const QString &accessList)
{
    const QString sid = currentUserSid();
    if (sid.isEmpty())
        return nullptr;
    // Owned by the user; "P": protected from the folder's inherited entries.
    const QString sddl = QStringLiteral("O:%1D:P").arg(sid) + accessList.arg(sid);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            reinterpret_cast<const wchar_t *>(sddl.utf16()), SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    return descriptor;
}
} // namespace

// A single allow entry, for the user.
PSECURITY_DESCRIPTOR userOnlySecurityDescriptor()
{
    return descriptorFor(QStringLiteral("(A;;FA;;;%1)"));
}

PSECURITY_DESCRIPTOR privateFileSecurityDescriptor()
{
    // FA: all access to a file; SY: SYSTEM; BA: the Administrators.
    return descriptorFor(QStringLiteral("(A;;FA;;;%1)(A;;FA;;;SY)(A;;FA;;;BA)"));
}
