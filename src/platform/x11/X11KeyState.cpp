#include "../KeyState.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>
#include <vector>

namespace
{

// The core protocol's MappingNotify: the keyboard mapping changed.
constexpr quint8 kMappingNotify = 34;

// Reads the whole keyboard with XQueryKeymap through the application's own X connection. The
// keycodes that stand for each virtual key are worked out once, and again after the keyboard
// mapping changes. Without an X connection (another Qt platform) nothing is ever down.
class X11KeyState final : public KeyState, public QAbstractNativeEventFilter
{
public:
    X11KeyState()
    {
        if (auto *x11 =
                qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            m_display = x11->display();
        if (m_display)
            QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~X11KeyState() override
    {
        if (m_display && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool isDown(quint16 virtualKey) override
    {
        if (!m_display || virtualKey >= m_keycodes.size())
            return false;
        if (m_mapDirty)
            rebuildKeycodes();
        const auto &codes = m_keycodes[virtualKey];
        if (codes.empty())
            return false;
        char keys[32];
        XQueryKeymap(m_display, keys);
        for (const KeyCode code : codes) {
            if (keys[code / 8] & (1 << (code % 8)))
                return true;
        }
        return false;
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

    Display *m_display = nullptr;
    bool m_mapDirty = true;
    std::array<std::vector<KeyCode>, 0x5B> m_keycodes;
};

} // namespace

std::unique_ptr<KeyState> createKeyState()
{
    return std::make_unique<X11KeyState>();
}
