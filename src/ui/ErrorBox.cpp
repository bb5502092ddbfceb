// SPDX-License-Identifier: MIT
#include "ErrorBox.h"

#include "core/ErrorText.h"

#include <QMessageBox>

void showErrorBox(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Pinlet"), errorBoxText(message),
                    QMessageBox::Ok);
    // Plain text: markup-like characters in the message are shown as written, not read as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}
