// SPDX-License-Identifier: MIT
#pragma once

#include "../DesktopShortcuts.h"

#include <QDBusMessage>
#include <QVariantMap>

#include <functional>

// The desktop portal's org.freedesktop.portal.GlobalShortcuts on the session bus. Every call
// answers later, through a Response signal on a request object whose path the program can tell
// in advance; it is listened to before the call goes out, so that no answer is missed.
class PortalShortcuts final : public DesktopShortcuts
{
    Q_OBJECT
public:
    explicit PortalShortcuts(QObject *parent = nullptr);
    ~PortalShortcuts() override;

    void bind(const QString &toggleKey, const QString &closeKey) override;

private slots:
    void onResponse(uint code, const QVariantMap &results);
    void onActivated(const QDBusMessage &signal);
    void onSessionClosed();

private:
    using Answer = std::function<void(uint code, const QVariantMap &results)>;
    void request(const QString &method, const QVariantList &arguments, const QString &token,
                 Answer answer);
    void listenToRequest(const QString &path);
    void stopListeningToRequest();
    void createSession();
    void bindShortcuts();
    void closeSession();
    void fail(const QString &reason);

    QString m_toggleKey;
    QString m_closeKey;
    QString m_session;        // the session's object path, once created
    QString m_requestPath;    // the request waited for, if any
    Answer m_answer;          // what its answer does
    quint64 m_requests = 0;   // numbers the request tokens
    bool m_bindAgain = false; // other keys were asked for while a request was under way
};
