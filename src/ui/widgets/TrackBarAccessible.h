// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

class TrackBar;

// What assistive tools see of a TrackBar: one slider, named by its caption (the accessible name
// the window gives it), whose value, range and step are in the user's units: a text size of 16
// is 16 in 10 to 100, not the drawing slider's 1600 in 1000 to 10000.
class TrackBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit TrackBarAccessible(TrackBar *trackBar);

    // Makes assistive tools use this interface for every TrackBar.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;
    // The drawing slider inside is not a control of its own.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    // QAccessibleValueInterface
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    TrackBar *trackBar() const;
};
