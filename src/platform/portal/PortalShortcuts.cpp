// SPDX-License-Identifier: MIT
#include "PortalShortcuts.h"

#include "../PlatformChoice.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QList>
#include <QLoggingCategory>
#include <QPair>
#include <QStringList>

#include <utility>

Q_LOGGING_CATEGORY(lcPortal, "pinlet.portal")

namespace
{

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// The same in every run: a program that is not sandboxed has no app id for the portal, and KDE
// then names the shortcuts' component after this token alone, so that a later run finds the keys
// the user gave them. Letters, digits and '_' only.
const QString sessionToken = QStringLiteral("pinlet_note");

// The show/hide shortcut is one per digit: a desktop keeps the keys it bound to a shortcut it
// knows (KDE, which also lets the user change them), so that another digit is another shortcut,
// bound to its own keys, and going back to a digit finds its keys again.
QString toggleId(const QString &toggleKey)
{
    return QStringLiteral("show-hide-") + toggleKey;
}
const QString closeId = QStringLiteral("close");

// a(sa{sv}): each shortcut's id with its description and preferred trigger.
using ShortcutList = QList<QPair<QString, QVariantMap>>;

ShortcutList shortcutList(const QString &toggleKey, const QString &closeKey)
{
    const auto entry = [](const QString &id, const QString &description, const QString &key) {
        return qMakePair(id, QVariantMap{{QStringLiteral("description"), description},
                                         {QStringLiteral("preferred_trigger"),
                                          QStringLiteral("CTRL+ALT+") + key}});
    };
    return {
        entry(toggleId(toggleKey),
              QCoreApplication::translate("PortalShortcuts", "Pinlet を表示/非表示"), toggleKey),
        entry(closeId, QCoreApplication::translate("PortalShortcuts", "Pinlet を終了"), closeKey)};
}

// The answer to a request arrives on an object named after this connection and the token.
QString requestPath(const QString &token)
{
    QString sender = QDBusConnection::sessionBus().baseService().mid(1);
    sender.replace(u'.', u'_');
    return portalPath + QStringLiteral("/request/") + sender + u'/' + token;
}

QString responseText(uint code)
{
    switch (code) {
    case 1:
        return QStringLiteral("the user declined");
    case 2:
        return QStringLiteral("the desktop refused");
    default:
        return QStringLiteral("the desktop answered %1").arg(code);
    }
}

// What the desktop says it bound, as "show-hide=Ctrl+Alt+1, close=Ctrl+Alt+X": the user may
// have chosen other keys.
QString boundTriggers(const QVariantMap &results)
{
    const auto list =
        qdbus_cast<ShortcutList>(results.value(QStringLiteral("shortcuts")).value<QDBusArgument>());
    QStringList triggers;
    for (const auto &[id, properties] : list)
        triggers.append(id + u'=' +
                        properties.value(QStringLiteral("trigger_description")).toString());
    return triggers.join(QStringLiteral(", "));
}

} // namespace

PortalShortcuts::PortalShortcuts(QObject *parent) : DesktopShortcuts(parent)
{
    qDBusRegisterMetaType<QPair<QString, QVariantMap>>();
    qDBusRegisterMetaType<ShortcutList>();
    if (!QDBusConnection::sessionBus().connect(portalService, portalPath, shortcutsInterface,
                                               QStringLiteral("Activated"), this,
                                               SLOT(onActivated(QDBusMessage))))
        qCWarning(lcPortal) << "cannot listen to the shortcuts:"
                            << QDBusConnection::sessionBus().lastError().message();
}

PortalShortcuts::~PortalShortcuts()
{
    stopListeningToRequest();
    closeSession();
}

void PortalShortcuts::bind(const QString &toggleKey, const QString &closeKey)
{
    m_toggleKey = toggleKey;
    m_closeKey = closeKey;
    if (!m_requestPath.isEmpty()) {
        m_bindAgain = true;
        return;
    }
    // KDE binds only what a session is created with: other keys need a new session.
    closeSession();
    createSession();
}

void PortalShortcuts::createSession()
{
    const QString token = QStringLiteral("pinlet_%1").arg(++m_requests);
    // The shortcuts go with the session too: KDE 5.27 binds those and ignores BindShortcuts'
    // list; later portals drop the extra option.
    const QVariantMap options{
        {QStringLiteral("handle_token"), token},
        {QStringLiteral("session_handle_token"), sessionToken},
        {QStringLiteral("shortcuts"), QVariant::fromValue(shortcutList(m_toggleKey, m_closeKey))}};
    request(QStringLiteral("CreateSession"), {options}, token,
            [this](uint code, const QVariantMap &results) {
                if (code != 0)
                    return fail(QStringLiteral("no session: %1").arg(responseText(code)));
                m_session = results.value(QStringLiteral("session_handle")).toString();
                if (m_session.isEmpty())
                    return fail(QStringLiteral("no session: the desktop named none"));
                if (!QDBusConnection::sessionBus().connect(
                        portalService, m_session, sessionInterface, QStringLiteral("Closed"), this,
                        SLOT(onSessionClosed())))
                    qCWarning(lcPortal) << "a close of the session will go unnoticed:"
                                        << QDBusConnection::sessionBus().lastError().message();
                bindShortcuts();
            });
}

void PortalShortcuts::bindShortcuts()
{
    const QString token = QStringLiteral("pinlet_%1").arg(++m_requests);
    const QVariantMap options{{QStringLiteral("handle_token"), token}};
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)),
             QVariant::fromValue(shortcutList(m_toggleKey, m_closeKey)), QString(), options},
            token, [this](uint code, const QVariantMap &results) {
                if (code != 0)
                    return fail(QStringLiteral("shortcuts not bound: %1").arg(responseText(code)));
                qCInfo(lcPortal).noquote()
                    << "the desktop reports the shortcuts:" << boundTriggers(results);
                emit bound();
            });
}

void PortalShortcuts::request(const QString &method, const QVariantList &arguments,
                              const QString &token, Answer answer)
{
    listenToRequest(requestPath(token));
    m_answer = std::move(answer);
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    call.setArguments(arguments);
    auto *watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                if (reply.isError())
                    return fail(QStringLiteral("%1: %2").arg(method, reply.error().message()));
                // A portal older than the predictable request path names another one.
                const QString handle = reply.value().path();
                if (handle != m_requestPath)
                    listenToRequest(handle);
            });
}

void PortalShortcuts::listenToRequest(const QString &path)
{
    stopListeningToRequest();
    m_requestPath = path;
    if (!QDBusConnection::sessionBus().connect(portalService, path, requestInterface,
                                               QStringLiteral("Response"), this,
                                               SLOT(onResponse(uint, QVariantMap))))
        qCWarning(lcPortal) << "the desktop's answer will go unheard:"
                            << QDBusConnection::sessionBus().lastError().message();
}

void PortalShortcuts::stopListeningToRequest()
{
    if (m_requestPath.isEmpty())
        return;
    QDBusConnection::sessionBus().disconnect(portalService, m_requestPath, requestInterface,
                                             QStringLiteral("Response"), this,
                                             SLOT(onResponse(uint, QVariantMap)));
    m_requestPath.clear();
}

void PortalShortcuts::onResponse(uint code, const QVariantMap &results)
{
    stopListeningToRequest();
    const Answer answer = std::exchange(m_answer, nullptr);
    if (m_bindAgain) {
        // Other keys were asked for meanwhile: a session just made is closed and made anew.
        m_bindAgain = false;
        const QString session = results.value(QStringLiteral("session_handle")).toString();
        if (code == 0 && !session.isEmpty())
            m_session = session;
        closeSession();
        createSession();
        return;
    }
    if (answer)
        answer(code, results);
}

void PortalShortcuts::onActivated(const QDBusMessage &signal)
{
    // Activated(o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const QVariantList arguments = signal.arguments();
    if (m_session.isEmpty() || arguments.size() < 2 ||
        arguments.at(0).value<QDBusObjectPath>().path() != m_session)
        return;
    const QString id = arguments.at(1).toString();
    if (id == toggleId(m_toggleKey))
        emit activated(Action::ToggleNote);
    else if (id == closeId)
        emit activated(Action::CloseNote);
}

void PortalShortcuts::onSessionClosed()
{
    QDBusConnection::sessionBus().disconnect(portalService, m_session, sessionInterface,
                                             QStringLiteral("Closed"), this,
                                             SLOT(onSessionClosed()));
    m_session.clear();
    fail(QStringLiteral("the desktop closed the session"));
}

void PortalShortcuts::closeSession()
{
    if (m_session.isEmpty())
        return;
    QDBusConnection::sessionBus().disconnect(portalService, m_session, sessionInterface,
                                             QStringLiteral("Closed"), this,
                                             SLOT(onSessionClosed()));
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(portalService, m_session,
                                                                      sessionInterface,
                                                                      QStringLiteral("Close")),
                                       QDBus::NoBlock);
    m_session.clear();
}

void PortalShortcuts::fail(const QString &reason)
{
    stopListeningToRequest();
    m_answer = nullptr;
    qCWarning(lcPortal) << "the desktop's global shortcuts are not used:" << reason;
    emit failed(reason);
}

std::unique_ptr<DesktopShortcuts> createDesktopShortcuts()
{
    if (!inWaylandSession())
        return nullptr;
    if (!QDBusConnection::sessionBus().isConnected()) {
        qCWarning(lcPortal) << "the desktop's global shortcuts are not used: no session bus:"
                            << QDBusConnection::sessionBus().lastError().message();
        return nullptr;
    }
    return std::make_unique<PortalShortcuts>();
}
