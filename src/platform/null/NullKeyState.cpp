#include "../KeyState.h"

namespace
{

// Where no key state can be had, no key is ever down: the hot keys simply do nothing.
class NullKeyState final : public KeyState
{
public:
    bool isDown(quint16) override { return false; }
};

} // namespace

std::unique_ptr<KeyState> createKeyState()
{
    return std::make_unique<NullKeyState>();
}
