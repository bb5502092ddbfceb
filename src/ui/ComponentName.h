// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

// Gives a component the name it has in the code as its object name, so that tests and
// assistive tools find it by the same name a reader searches for.
template <typename Component> Component *named(Component *component, const char *name)
{
    component->setObjectName(QString::fromLatin1(name));
    return component;
}
