// SPDX-License-Identifier: MIT
#include "ResourceLog.h"

Q_LOGGING_CATEGORY(lcResources, "pinlet.resources")
