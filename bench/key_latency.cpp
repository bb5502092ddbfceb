// SPDX-License-Identifier: MIT
// Key timings measured in one program: the keys go in through XTEST and the times are taken when
// the X server reports what they did, with no tool started in between.
//   key_latency WINDOW [PRESSES]   from the show/hide key going down to the note's window
//                                  unmapped, and from the next press to it mapped again
//   key_latency --typing [KEYS]    from a key going down to its arrival in a window of this
//                                  program's own, which has the focus: what typing into another
//                                  program costs, to be compared with and without the note
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sys/select.h>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Waits at most two seconds for the window to be mapped (or unmapped).
bool waitFor(Display *display, Window window, int type)
{
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == type && event.xany.window == window)
                return true;
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(display), &fds);
        timeval timeout{0, 20000};
        select(ConnectionNumber(display) + 1, &fds, nullptr, nullptr, &timeout);
    }
    return false;
}

void key(Display *display, KeySym keysym, bool down)
{
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down ? True : False, 0);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
} // namespace

// Types KEYS letters into a focused window of our own and prints the median and the 99th
// percentile of their delivery, in microseconds.
int typing(Display *display, int keys)
{
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
    XMapRaised(display, window);
    if (!waitFor(display, window, MapNotify))
        return 1;
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    std::vector<double> us;
    for (int i = 0; i < keys; ++i) {
        const auto start = Clock::now();
        key(display, XK_a, true);
        XFlush(display);
        if (!waitFor(display, window, KeyPress))
            return 1;
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        key(display, XK_a, false);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::sort(us.begin(), us.end());
    std::printf("typing_median_us %.0f\ntyping_p99_us %.0f\n", median(us),
                us[us.size() * 99 / 100]);
    XDestroyWindow(display, window);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc >= 2 && std::string_view(argv[1]) == "--typing") {
        Display *display = XOpenDisplay(nullptr);
        if (!display)
            return 1;
        const int result = typing(display, argc > 2 ? std::atoi(argv[2]) : 300);
        XCloseDisplay(display);
        return result;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: key_latency WINDOW [PRESSES]\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int presses = argc > 2 ? std::atoi(argv[2]) : 20;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    XSelectInput(display, window, StructureNotifyMask);
    XSync(display, False);
    std::vector<double> hide;
    std::vector<double> show;
    for (int i = 0; i < presses; ++i) {
        for (int type : {UnmapNotify, MapNotify}) {
            key(display, XK_Control_L, true);
            key(display, XK_Alt_L, true);
            XSync(display, False);
            const auto start = Clock::now();
            key(display, XK_1, true);
            XFlush(display);
            const bool seen = waitFor(display, window, type);
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            key(display, XK_1, false);
            key(display, XK_Alt_L, false);
            key(display, XK_Control_L, false);
            XSync(display, False);
            if (!seen) {
                std::fprintf(stderr, "the note did not %s\n",
                             type == UnmapNotify ? "hide" : "show");
                return 1;
            }
            (type == UnmapNotify ? hide : show).push_back(ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(150)); // between presses
        }
    }
    std::printf("hide_median_ms %.1f\nhide_worst_ms %.1f\nshow_median_ms %.1f\n", median(hide),
                *std::max_element(hide.begin(), hide.end()), median(show));
    XCloseDisplay(display);
    return 0;
}
