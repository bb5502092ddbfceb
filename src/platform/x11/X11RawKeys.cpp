// SPDX-License-Identifier: MIT
#include "X11RawKeys.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

std::unique_ptr<X11RawKeys> X11RawKeys::open(const char *displayName)
{
    X11Display display = openX11Display(displayName);
    if (!display) {
        qCWarning(lcKeys, "no connection of its own to the X server %s: the keys are polled",
                  displayName);
        return nullptr;
    }
    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    if (!XQueryExtension(display.get(), "XInputExtension", &opcode, &firstEvent, &firstError)) {
        qCInfo(lcKeys, "the X server %s has no XInput: the keys are polled", displayName);
        return nullptr;
    }
    // Since XInput 2.1 raw events reach the root window whatever grabs other programs hold.
    int major = 2;
    int minor = 1;
    if (XIQueryVersion(display.get(), &major, &minor) != Success || major < 2 ||
        (major == 2 && minor < 1)) {
        qCInfo(lcKeys, "the X server %s has XInput %d.%d, not 2.1: the keys are polled",
               displayName, major, minor);
        return nullptr;
    }
    return std::unique_ptr<X11RawKeys>(new X11RawKeys(std::move(display), opcode));
}

X11RawKeys::X11RawKeys(X11Display display, int opcode)
    : m_display(std::move(display)), m_opcode(opcode)
{
    m_notifier =
        std::make_unique<QSocketNotifier>(ConnectionNumber(m_display.get()), QSocketNotifier::Read);
    m_notifier->setEnabled(false);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readEvents(); });
}

X11RawKeys::~X11RawKeys()
{
    // The notifier watches the connection's socket: it goes first.
    m_notifier.reset();
}

void X11RawKeys::start(std::function<void()> changed)
{
    m_changed = std::move(changed);
    if (m_listening)
        return;
    m_listening = true;
    select(true);
    // What is held already: selected first, so that no change falls between the two.
    char keys[32];
    XQueryKeymap(m_display.get(), keys);
    for (unsigned code = 0; code < 256; ++code)
        m_down[code] = keymapHolds(keys, code);
    m_notifier->setEnabled(true);
    readEvents(); // events that came with the reply
}

void X11RawKeys::stop()
{
    if (!m_listening)
        return;
    m_listening = false;
    m_notifier->setEnabled(false);
    select(false);
    // What was read before the selection ended.
    while (XPending(m_display.get()) > 0) {
        XEvent event;
        XNextEvent(m_display.get(), &event);
        if (event.type == GenericEvent)
            XFreeEventData(m_display.get(), &event.xcookie);
    }
}

void X11RawKeys::select(bool on)
{
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) {
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
    }
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(m_display.get(), DefaultRootWindow(m_display.get()), &mask, 1);
    XFlush(m_display.get());
}

void X11RawKeys::readEvents()
{
    // XPending also reads what the socket holds; the loop ends when nothing is left.
    while (m_listening && XPending(m_display.get()) > 0) {
        XEvent event;
        XNextEvent(m_display.get(), &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            continue;
        }
        if (event.type != GenericEvent || event.xcookie.extension != m_opcode)
            continue;
        if (!XGetEventData(m_display.get(), &event.xcookie))
            continue;
        bool changed = false;
        const auto *raw = static_cast<const XIRawEvent *>(event.xcookie.data);
        const unsigned code = unsigned(raw->detail);
        if (code < 256) {
            if (event.xcookie.evtype == XI_RawKeyPress && !(raw->flags & XIKeyRepeat)) {
                changed = !m_down[code];
                m_down[code] = true;
            } else if (event.xcookie.evtype == XI_RawKeyRelease) {
                changed = m_down[code];
                m_down[code] = false;
            }
        }
        XFreeEventData(m_display.get(), &event.xcookie);
        // One decision per change, in the order the keys moved, so that a press and its release
        // read in one go still count as one press.
        if (changed && m_changed)
            m_changed();
    }
}
