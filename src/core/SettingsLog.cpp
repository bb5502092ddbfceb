// SPDX-License-Identifier: MIT
#include "SettingsLog.h"

Q_LOGGING_CATEGORY(lcSettings, "pinlet.settings")
