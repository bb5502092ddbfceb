// SPDX-License-Identifier: MIT
#include "../KeyState.h"

namespace
{

// Where no key state can be had, no key is ever down: the hot keys simply do nothing.
class NullKeyState final : public KeyState
{
public:
    KeyLook look(quint16) override { return {}; }
};

} // namespace

std::unique_ptr<KeyState> createKeyState()
{
    return std::make_unique<NullKeyState>();
}
