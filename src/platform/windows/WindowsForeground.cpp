// SPDX-License-Identifier: MIT
#include "../Foreground.h"

#include <windows.h>

void takeForeground(quintptr nativeWindow)
{
    const auto window = reinterpret_cast<HWND>(nativeWindow);
    const HWND foreground = GetForegroundWindow();
    if (!window || foreground == window)
        return;
    // Windows lets a program take the foreground from the one that has it only while their
    // threads share one input state: the note joins the foreground thread's for this moment, as
    // CopyQ does. A start that handed over to the note has allowed it as well (see
    // WindowsChannelSocket.cpp).
    const DWORD ours = GetCurrentThreadId();
    const DWORD theirs = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const bool attached = theirs != 0 && theirs != ours && AttachThreadInput(ours, theirs, TRUE);
    SetForegroundWindow(window);
    BringWindowToTop(window);
    if (attached)
        AttachThreadInput(ours, theirs, FALSE);
}
