#include "../KeyState.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace
{

// The core protocol's MappingNotify: the keyboard mapping changed.
constexpr quint8 kMappingNotify = 34;

// Reads the whole keyboard with one QueryKeymap request (XQueryKeymap's) per key asked about.
// The requests go over a connection of their own, opened once, at the first query: on the
// application's connection every reply would also wake Qt's event-reader thread, which costs
// more than the query itself. The keycodes that stand for each virtual key are worked out once,
// and again after the keyboard mapping changes. Without Qt's X11 platform (offscreen, say)
// nothing is ever down.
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
        if (!m_display)
            return;
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        if (m_queries)
            xcb_disconnect(m_queries);
    }

    bool isDown(quint16 virtualKey) override
    {
        if (!m_display || virtualKey >= m_keycodes.size())
            return false;
        if (m_mapDirty)
            rebuildKeycodes();
        if (!m_queries && !connectForQueries())
            return false;
        const auto &codes = m_keycodes[virtualKey];
        if (codes.empty())
            return false;
        xcb_query_keymap_reply_t *reply =
            xcb_query_keymap_reply(m_queries, xcb_query_keymap(m_queries), nullptr);
        if (!reply)
            return false;
        bool down = false;
        for (const KeyCode code : codes)
            down = down || (reply->keys[code / 8] & (1 << (code % 8)));
        std::free(reply);
        return down;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType == "xcb_generic_event_t" && message) {
            const quint8 responseType = *static_cast<const quint8 *>(message) & 0x7f;
            if (responseType == kMappingNotify)
                m_mapDirty = true;
        }
        return false;
    }

private:
    // Opened at the first query rather than at start-up, which it would only slow down.
    bool connectForQueries()
    {
        xcb_connection_t *queries = xcb_connect(DisplayString(m_display), nullptr);
        if (xcb_connection_has_error(queries)) {
            xcb_disconnect(queries);
            m_display = nullptr; // no key state to be had: nothing is ever down
            return false;
        }
        m_queries = queries;
        return true;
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
        addKeysym(0x10, XK_Shift_L);
        addKeysym(0x10, XK_Shift_R);
        addKeysym(0x11, XK_Control_L);
        addKeysym(0x11, XK_Control_R);
        addKeysym(0x12, XK_Alt_L);
        addKeysym(0x12, XK_Alt_R);
        addKeysym(0x12, XK_Meta_L);
        addKeysym(0x12, XK_ISO_Level3_Shift); // AltGr, the right Alt key on many layouts
        for (quint16 digit = 0; digit <= 9; ++digit)
            addKeysym(0x30 + digit, XK_0 + digit);
        for (quint16 letter = 0; letter < 26; ++letter)
            addKeysym(0x41 + letter, XK_a + letter);
        m_mapDirty = false;
    }

    Display *m_display = nullptr;          // the application's: for the keyboard mapping
    xcb_connection_t *m_queries = nullptr; // ours: for the key state
    bool m_mapDirty = true;
    std::array<std::vector<KeyCode>, 0x5B> m_keycodes;
};

} // namespace

std::unique_ptr<KeyState> createKeyState()
{
    return std::make_unique<X11KeyState>();
}
