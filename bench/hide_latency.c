// SPDX-License-Identifier: MIT
// One press of the show/hide key through XTEST, Ctrl and Alt held first: the milliseconds from
// the digit going down to the window WINDOW unmapped, or "none" after two seconds. For
// bench/wine_key_latency.sh, which shows the note again between presses.
//   hide_latency WINDOW
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <time.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void key(Display *display, KeySym keysym, Bool down)
{
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down, 0);
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fputs("usage: hide_latency WINDOW\n", stderr);
        return 2;
    }
    const Window window = strtoul(argv[1], NULL, 0);
    Display *display = XOpenDisplay(NULL);
    if (!display)
        return 1;
    XSelectInput(display, window, StructureNotifyMask);
    key(display, XK_Control_L, True);
    key(display, XK_Alt_L, True);
    XSync(display, False);
    const double start = now_ms();
    key(display, XK_1, True);
    XFlush(display);
    double seen = -1;
    while (seen < 0 && now_ms() - start < 2000) {
        while (seen < 0 && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == UnmapNotify && event.xunmap.window == window)
                seen = now_ms() - start;
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(display), &fds);
        struct timeval timeout = {0, 5000};
        select(ConnectionNumber(display) + 1, &fds, NULL, NULL, &timeout);
    }
    key(display, XK_1, False);
    key(display, XK_Alt_L, False);
    key(display, XK_Control_L, False);
    XSync(display, False);
    XCloseDisplay(display);
    if (seen < 0) {
        puts("none");
        return 1;
    }
    printf("%.1f\n", seen);
    return 0;
}
