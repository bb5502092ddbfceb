// SPDX-License-Identifier: MIT
#include "../KeyState.h"

#include <windows.h>

#include <set>

namespace
{

// GetAsyncKeyState, whichever window has the focus: its high bit is set while the key is down,
// its low bit when the key was pressed since the previous call, so that a tap between two polls
// still counts once. That bit piles up while a key is not asked about, and the hot keys ask
// about the digits and letters only while Ctrl and Alt are on: a "1" typed into a text an hour
// ago would count as a tap at the next Ctrl+Alt. So whenever Ctrl or Alt is found up, the bits of
// every other key asked about before are read and dropped.
class WindowsKeyState final : public KeyState
{
public:
    KeyLook look(quint16 virtualKey) override
    {
        m_known.insert(virtualKey);
        const SHORT state = GetAsyncKeyState(static_cast<int>(virtualKey));
        KeyLook key;
        key.down = (state & 0x8000) != 0;
        key.pressed = (state & 0x0001) != 0;
        const bool modifier = virtualKey == VirtualKey::control || virtualKey == VirtualKey::alt;
        if (modifier && !key.on()) {
            for (const quint16 other : m_known) {
                if (other != virtualKey)
                    GetAsyncKeyState(static_cast<int>(other));
            }
        }
        return key;
    }

private:
    std::set<quint16> m_known;
};

} // namespace

std::unique_ptr<KeyState> createKeyState()
{
    return std::make_unique<WindowsKeyState>();
}
