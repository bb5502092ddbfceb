// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The colours the settings window offers, by name.
struct NamedColor {
    QString name; // upper-case first letter, the rest lower case: "Aliceblue"
    quint32 argb;
};

// 148 rows: the 147 CSS colour keywords alphabetically, then "Null" (0).
const QList<NamedColor> &namedColors();

// The first row, in list order, whose colour is equal in all 32 bits; -1 when none is.
int firstRowWithColor(quint32 argb);
