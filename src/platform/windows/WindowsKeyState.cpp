// SPDX-License-Identifier: MIT
#include "../KeyState.h"

#include "../SystemError.h"
#include "HookedKeys.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <future>
#include <thread>

#include <windows.h>

Q_LOGGING_CATEGORY(lcWindowsKeys, "pinlet.keys")

namespace
{

// A low-level keyboard hook (WH_KEYBOARD_LL) on a thread of its own: Windows tells it of every
// key going down or up, whichever program has the focus, and every key still goes on to that
// program. Every copy of the note that sets one is told, and none takes a key from another.
// The hook has a thread of its own, which does nothing else, because Windows waits for it at
// every key the user types anywhere: a note busy saving or showing a box would slow the whole
// desktop's typing, and past a time limit Windows drops the hook without a word.
class KeyboardHook
{
public:
    KeyboardHook(HookedKeys &keys, std::function<void()> changed)
        : m_keys(keys), m_changed(std::move(changed))
    {
    }
    ~KeyboardHook() { stop(); }

    // Sets the hook; false, with the reason logged, where Windows refuses it.
    bool start()
    {
        std::promise<DWORD> started;
        std::future<DWORD> result = started.get_future();
        m_thread = std::thread([this, promise = std::move(started)]() mutable { run(promise); });
        const DWORD failure = result.get();
        if (failure == ERROR_SUCCESS)
            return true;
        m_thread.join();
        qCWarning(lcWindowsKeys).noquote()
            << "no keyboard hook (" + systemError(failure) + "): the hot keys are polled";
        return false;
    }

    void stop()
    {
        if (!m_thread.joinable())
            return;
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }

private:
    void run(std::promise<DWORD> &started)
    {
        m_threadId = GetCurrentThreadId();
        s_hookOfThisThread = this;
        // The thread's message queue exists before the starter can post the WM_QUIT.
        MSG message;
        PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardHook::procedure,
                                       GetModuleHandleW(nullptr), 0);
        started.set_value(hook ? ERROR_SUCCESS : GetLastError());
        if (!hook)
            return;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        }
        UnhookWindowsHookEx(hook);
    }

    static LRESULT CALLBACK procedure(int code, WPARAM message, LPARAM data)
    {
        if (code == HC_ACTION && s_hookOfThisThread)
            s_hookOfThisThread->keyChanged(message,
                                           *reinterpret_cast<const KBDLLHOOKSTRUCT *>(data));
        return CallNextHookEx(nullptr, code, message, data);
    }

    void keyChanged(WPARAM message, const KBDLLHOOKSTRUCT &key)
    {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        if (!m_keys.record(key.vkCode, key.scanCode, down))
            return;
        // One look at a time is enough: it finds every change that came before it.
        if (m_lookPlanned.exchange(true))
            return;
        QMetaObject::invokeMethod(
            &m_receiver,
            [this] {
                m_lookPlanned = false;
                m_changed();
            },
            Qt::QueuedConnection);
    }

    // The hook procedure runs on the thread that set the hook, which is this hook's own.
    static thread_local KeyboardHook *s_hookOfThisThread;

    HookedKeys &m_keys;
    std::function<void()> m_changed;
    QObject m_receiver; // lives on the note's thread, where m_changed is called
    std::atomic<bool> m_lookPlanned = false;
    std::thread m_thread;
    DWORD m_threadId = 0;
};

thread_local KeyboardHook *KeyboardHook::s_hookOfThisThread = nullptr;

// The hot keys' view of the keyboard: what the hook reports where it is set, and otherwise,
// polled, only whether a key is down now. Windows' "pressed since the last call" bit is never
// used: it is kept from any time before (a letter typed an hour ago) and shared with every
// program that asks.
class WindowsKeyState final : public KeyState
{
public:
    KeyLook look(quint16 virtualKey) override
    {
        if (m_hook)
            return m_keys.look(virtualKey);
        KeyLook key;
        key.down = (GetAsyncKeyState(static_cast<int>(virtualKey)) & 0x8000) != 0;
        return key;
    }

    bool startListening(std::function<void()> changed) override
    {
        stopListening();
        // For bench/wine_key_latency.sh alone: the poll, where the hook would be set, to compare
        // the two.
        if (m_hookRefused || qEnvironmentVariableIsSet("PINLET_BENCH_POLLED_KEYS"))
            return false;
        // What was down when the last hook went is not known to be down still.
        m_keys.clear();
        auto hook = std::make_unique<KeyboardHook>(m_keys, std::move(changed));
        if (!hook->start()) {
            m_hookRefused = true;
            return false;
        }
        m_hook = std::move(hook);
        return true;
    }

    void stopListening() override { m_hook.reset(); }

private:
    HookedKeys m_keys;
    std::unique_ptr<KeyboardHook> m_hook;
    bool m_hookRefused = false;
};

} // namespace

std::unique_ptr<KeyState> createKeyState()
{
    return std::make_unique<WindowsKeyState>();
}
