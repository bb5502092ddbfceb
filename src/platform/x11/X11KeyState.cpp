// SPDX-License-Identifier: MIT
#include "../KeyState.h"
#include "X11Display.h"
#include "X11RawKeys.h"
#include "core/HotKeyTick.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>
#include <vector>

namespace
{

// Raw key events from XInput 2 where the server has it: each key going down or up wakes the hot
// keys at once, and an idle note asks the server nothing. Where it has not, the keyboard is read
// with one QueryKeymap request per key asked about. Both go over a connection of their own,
// opened at the first look or the first listening rather than at start-up, which it would only
// slow down: on the application's connection every reply and event would also wake Qt's
// event-reader thread. The keycodes that stand for each virtual key are worked out once, and
// again after the keyboard mapping changes. Without Qt's X11 platform (offscreen, say) nothing is
// ever down.
class X11KeyState final : public KeyState, public QAbstractNativeEventFilter
{
public:
    X11KeyState()
    {
        auto *x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->display())
            return;
        m_display = x11->display();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~X11KeyState() override
    {
        m_raw.reset();
        if (m_display && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    KeyLook look(quint16 virtualKey) override
    {
        if (!m_display || virtualKey >= m_keycodes.size())
            return {};
        if (m_mapDirty)
            rebuildKeycodes();
        const auto &codes = m_keycodes[virtualKey];
        if (codes.empty())
            return {};
        KeyLook key;
        if (m_raw) {
            for (const KeyCode code : codes)
                key.down = key.down || m_raw->isDown(code);
            return key;
        }
        if (!m_queries && !connectForQueries())
            return {};
        char keys[32];
        XQueryKeymap(m_queries.get(), keys);
        // Nothing is selected on this connection, but MappingNotify comes to every client.
        while (XQLength(m_queries.get()) > 0) {
            XEvent event;
            XNextEvent(m_queries.get(), &event);
        }
        for (const KeyCode code : codes)
            key.down = key.down || keymapHolds(keys, code);
        return key;
    }

    bool startListening(std::function<void()> changed) override
    {
        if (!m_display)
            return false;
        if (!m_raw && !m_noRawKeys) {
            m_raw = X11RawKeys::open(DisplayString(m_display));
            m_noRawKeys = !m_raw;
        }
        if (!m_raw)
            return false;
        m_raw->start(std::move(changed));
        return true;
    }

    void stopListening() override
    {
        if (m_raw)
            m_raw->stop();
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType == "xcb_generic_event_t" && message) {
            const quint8 responseType = *static_cast<const quint8 *>(message) & 0x7f;
            if (responseType == MappingNotify)
                m_mapDirty = true;
        }
        return false;
    }

private:
    bool connectForQueries()
    {
        m_queries = openX11Display(DisplayString(m_display));
        if (!m_queries) {
            qCWarning(lcKeys,
                      "no connection of its own to the X server %s: the hot keys see no key",
                      DisplayString(m_display));
            m_display = nullptr; // no key state to be had: nothing is ever down
        }
        return m_queries != nullptr;
    }

    void addKeysym(quint16 virtualKey, KeySym keysym)
    {
        const KeyCode code = XKeysymToKeycode(m_display, keysym);
        if (code != 0)
            m_keycodes[virtualKey].push_back(code);
    }

    void rebuildKeycodes()
    {
        for (auto &codes : m_keycodes)
            codes.clear();
        addKeysym(VirtualKey::shift, XK_Shift_L);
        addKeysym(VirtualKey::shift, XK_Shift_R);
        addKeysym(VirtualKey::control, XK_Control_L);
        addKeysym(VirtualKey::control, XK_Control_R);
        addKeysym(VirtualKey::alt, XK_Alt_L);
        addKeysym(VirtualKey::alt, XK_Alt_R);
        addKeysym(VirtualKey::alt, XK_Meta_L);
        addKeysym(VirtualKey::alt, XK_ISO_Level3_Shift); // AltGr, the right Alt key on many layouts
        for (quint16 digit = 0; digit <= 9; ++digit)
            addKeysym(quint16(VirtualKey::digit0 + digit), XK_0 + digit);
        for (quint16 letter = 0; letter < 26; ++letter)
            addKeysym(quint16(VirtualKey::letterA + letter), XK_a + letter);
        m_mapDirty = false;
    }

    Display *m_display = nullptr; // the application's: for the keyboard mapping
    X11Display m_queries;         // ours, where the keys are polled
    std::unique_ptr<X11RawKeys> m_raw;
    bool m_noRawKeys = false; // the server has no XInput 2: poll
    bool m_mapDirty = true;
    std::array<std::vector<KeyCode>, VirtualKey::end> m_keycodes;
};

} // namespace

std::unique_ptr<KeyState> createKeyState()
{
    return std::make_unique<X11KeyState>();
}
