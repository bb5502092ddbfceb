#include "X11RawKeys.h"

#include <QSocketNotifier>

// Built without libXi: the keys are polled.
std::unique_ptr<X11RawKeys> X11RawKeys::open(const char *)
{
    return nullptr;
}

X11RawKeys::~X11RawKeys() = default;

void X11RawKeys::start(std::function<void()>) {}

void X11RawKeys::stop() {}
