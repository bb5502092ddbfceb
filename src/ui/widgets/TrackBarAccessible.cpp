// SPDX-License-Identifier: MIT
#include "TrackBarAccessible.h"

#include "TrackBar.h"

namespace
{

QAccessibleInterface *createForTrackBar(const QString &className, QObject *object)
{
    // Qt asks with the object's class name; any other class gets nullptr and is left to other
    // factories or the default interfaces.
    if (className == QLatin1String("TrackBar") && object && object->isWidgetType())
        return new TrackBarAccessible(static_cast<TrackBar *>(object));
    return nullptr;
}

} // namespace

TrackBarAccessible::TrackBarAccessible(TrackBar *trackBar)
    : QAccessibleWidget(trackBar, QAccessible::Slider)
{
}

void TrackBarAccessible::install()
{
    // A function-local static is initialised only once, so the factory is installed once however
    // many TrackBars are made.
    static const bool installed = [] {
        QAccessible::installFactory(createForTrackBar);
        return true;
    }();
    Q_UNUSED(installed);
}

TrackBar *TrackBarAccessible::trackBar() const
{
    return static_cast<TrackBar *>(widget());
}

void *TrackBarAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The value interface is this object's own base; every other type goes to QAccessibleWidget.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TrackBarAccessible::text(QAccessible::Text kind) const
{
    // The value is read as text in the user's units, from TrackBar::value, not from the drawing
    // slider's position.
    if (kind == QAccessible::Value)
        return QString::number(trackBar()->value());
    return QAccessibleWidget::text(kind);
}

QVariant TrackBarAccessible::currentValue() const
{
    return trackBar()->value();
}

void TrackBarAccessible::setCurrentValue(const QVariant &value)
{
    // Goes through TrackBar::setValue, so the value is normalised and valueChanged fires only on a
    // real change.
    trackBar()->setValue(value.toDouble());
}

QVariant TrackBarAccessible::maximumValue() const
{
    return trackBar()->range().maximum;
}

QVariant TrackBarAccessible::minimumValue() const
{
    return trackBar()->range().minimum;
}

QVariant TrackBarAccessible::minimumStepSize() const
{
    // The range's step, or 1 for a continuous slider, as the arrow keys use.
    return trackBar()->keyStep();
}
