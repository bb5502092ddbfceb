#include "../KeyState.h"

#include <windows.h>

namespace
{

// The high bit of GetAsyncKeyState is set while the key is down, whichever window has the focus.
class WindowsKeyState final : public KeyState
{
public:
    bool isDown(quint16 virtualKey) override
    {
        return (GetAsyncKeyState(static_cast<int>(virtualKey)) & 0x8000) != 0;
    }
};

} // namespace

std::unique_ptr<KeyState> createKeyState()
{
    return std::make_unique<WindowsKeyState>();
}
