// SPDX-License-Identifier: MIT
#include "AboutWindow.h"

#include "PngPicture.h"
#include "ResourceLog.h"
#include "Translation.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

// Reads the help file as UTF-8 and splits it at each newline; an unreadable file is logged and
// gives an empty list, so the memo then shows no help text.
QStringList helpTextLines()
{
    QFile file(helpTextPath());
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcResources) << "cannot read" << file.fileName() << ":" << file.errorString();
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(u'\n'))
        text.chop(1); // the file's own last newline; the empty lines before it are the text's
    // For a file holding a, an empty line and b, each ending in a newline, this gives three
    // entries; without the chop a fourth, empty one would follow.
    return text.split(u'\n');
}

AboutWindow::AboutWindow() : ToolWindow("Form3", QStringLiteral("About Pinlet"), QSize(648, 678))
{
    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ImageViewer1"));
    picture->setGeometry(8, 8, 49, 49);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(pngPicture(QStringLiteral(":/pinlet/about-picture.png")));

    programName = new QLabel(this);
    programName->setObjectName(QStringLiteral("lblExeVasion"));
    programName->setGeometry(65, 8, 248, 23);
    QFont nameFont = programName->font();
    nameFont.setPixelSize(20);
    programName->setFont(nameFont);

    notice = new QLabel(QStringLiteral("© Pinlet project"), this);
    notice->setObjectName(QStringLiteral("Label2"));
    notice->setGeometry(65, 39, 153, 17);
    QFont noticeFont(QStringLiteral("Arial"));
    noticeFont.setPixelSize(14);
    notice->setFont(noticeFont);

    helpMemo = new QPlainTextEdit(this);
    helpMemo->setObjectName(QStringLiteral("Memo1"));
    helpMemo->setGeometry(9, 65, 631, 598);
    helpMemo->setReadOnly(true);
    helpMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont memoFont = helpMemo->font();
    memoFont.setPixelSize(16);
    helpMemo->setFont(memoFont);
    helpMemo->setPlainText(helpTextLines().join(u'\n'));

    setTabOrder(picture, programName);
    setTabOrder(programName, helpMemo);
    setTabOrder(helpMemo, notice);

    // Runs after setPlainText because it inserts the version line ahead of the help text, which
    // setPlainText would otherwise replace.
    showVersion();
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::showVersion()
{
    programName->setText(QStringLiteral("Pinlet"));
    QTextCursor cursor(helpMemo->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(QStringLiteral("Pinlet V1.6\n\n"));
    helpMemo->moveCursor(QTextCursor::Start);
}

void AboutWindow::setSettingsFile(const QString &shownPath)
{
    m_settingsFile = shownPath; // shown at the window's next show
}

void AboutWindow::showEvent(QShowEvent *event)
{
    // Refreshed before the base handler, so the path line is already current when the window
    // appears.
    showSettingsFile();
    ToolWindow::showEvent(event);
}

void AboutWindow::showSettingsFile()
{
    const QString line = tr("設定ファイル: %1").arg(m_settingsFile);
    // The path line, once shown, stays the document's last block; when it already reads the same,
    // nothing is inserted, so showing the window again adds no line.
    if (m_settingsFileShown && helpMemo->document()->lastBlock().text() == line)
        return;
    // A cursor of its own: the reader's place in the memo stays where it was.
    QTextCursor cursor(helpMemo->document());
    cursor.movePosition(QTextCursor::End);
    if (m_settingsFileShown)
        cursor.select(QTextCursor::BlockUnderCursor); // the line with the newline before it
    // At the first show this appends a new last block; later a changed path replaces the selected
    // old block and its newline, so the line for path a becomes the line for path b rather than a
    // second line.
    cursor.insertText(u'\n' + line);
    m_settingsFileShown = true;
}
