// SPDX-License-Identifier: MIT
// One look at the hot keys while Ctrl is up, as the note's polling runs it where the platform
// does not report key changes: the platform's key query and the once-per-press decision. Prints
// the median and the 99th percentile in microseconds.
#include "core/HotKeyTick.h"
#include "platform/KeyState.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const auto keys = createKeyState();
    HotKeyPresses presses;
    std::vector<qint64> nanoseconds;
    constexpr int kTicks = 5000;
    nanoseconds.reserve(kTicks);
    int acted = 0;
    for (int i = 0; i < kTicks; ++i) {
        QElapsedTimer timer;
        timer.start();
        const HotKeyTick tick =
            presses.decide([&keys](quint16 key) { return keys->look(key); }, 0x31, 0x58);
        nanoseconds.push_back(timer.nsecsElapsed());
        acted += tick.toggle || tick.close;
    }
    std::sort(nanoseconds.begin(), nanoseconds.end());
    std::printf("tick_median_us %.1f\ntick_p99_us %.1f\nticks_that_acted %d\n",
                nanoseconds[kTicks / 2] / 1000.0, nanoseconds[kTicks * 99 / 100] / 1000.0, acted);
    return 0;
}
