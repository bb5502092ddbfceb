// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

// The program's window icon: the PNGs drawn for every size from 16 to 256 pixels.
QIcon programIcon();
