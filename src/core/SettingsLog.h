// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

// What happens to the settings file and its folder, under one name wherever it is logged.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
