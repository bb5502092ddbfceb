// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

// Where a resource built into the program that cannot be read (a broken build) is told: the
// window then goes on without that picture or text.
Q_DECLARE_LOGGING_CATEGORY(lcResources)
