// SPDX-License-Identifier: MIT
#include "ErrorText.h"

QString errorBoxText(const QString &message)
{
    // "Cannot save" gains a full stop; "Cannot save!" stays unchanged.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}
