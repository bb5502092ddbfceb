// SPDX-License-Identifier: MIT
#include "X11RawKeys.h"

#include <QSocketNotifier>

// Built without libXi: the keys are polled.
std::unique_ptr<X11RawKeys> X11RawKeys::open(const char *)
{
    qCInfo(lcKeys, "built without XInput 2: the keys are polled");
    return nullptr;
}

X11RawKeys::~X11RawKeys() = default;

void X11RawKeys::start(std::function<void()>) {}

void X11RawKeys::stop() {}
