// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include <memory>

// Shortcuts that the desktop watches and reports, where a program may not watch the keys of
// other programs (a Wayland session). The desktop may ask the user first, and may bind other
// keys than the ones asked for.
class DesktopShortcuts : public QObject
{
    Q_OBJECT
public:
    enum class Action { ToggleNote, CloseNote };

    using QObject::QObject;

    // Asks for the two shortcuts, show/hide preferring Ctrl+Alt+`toggleKey` and close preferring
    // Ctrl+Alt+`closeKey` (a digit or a capital letter). Asked again with other keys, binds
    // anew. Answers with bound() or failed().
    virtual void bind(const QString &toggleKey, const QString &closeKey) = 0;

signals:
    // The desktop holds both shortcuts and reports them.
    void bound();
    // The desktop has no such shortcuts, refused them or dropped them: the keys must be watched
    // as before.
    void failed(const QString &reason);
    void activated(DesktopShortcuts::Action action);
};

// The desktop portal's global shortcuts in a Wayland session; nothing elsewhere, where the keys
// can be watched directly.
std::unique_ptr<DesktopShortcuts> createDesktopShortcuts();
