// SPDX-License-Identifier: MIT
#include "TForm3.h"

#include "Forms.h"
#include "PngPicture.h"
#include "ResourceLog.h"
#include "TForm1.h"
#include "Translation.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

// Reads the help file as UTF-8 and splits it into lines. An unreadable file logs a warning and
// gives no lines. Only the one final newline is dropped, so "a\n\nb\n" gives "a", "", "b" rather
// than a trailing empty line.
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
    return text.split(u'\n');
}

TForm3::TForm3() : ToolWindow("Form3", QStringLiteral("About Pinlet"), QSize(648, 678))
{
    ImageViewer1 = new QLabel(this);
    ImageViewer1->setObjectName(QStringLiteral("ImageViewer1"));
    ImageViewer1->setGeometry(8, 8, 49, 49);
    ImageViewer1->setAlignment(Qt::AlignCenter);
    ImageViewer1->setPixmap(pngPicture(QStringLiteral(":/pinlet/about-picture.png")));

    lblExeVasion = new QLabel(this);
    lblExeVasion->setObjectName(QStringLiteral("lblExeVasion"));
    lblExeVasion->setGeometry(65, 8, 248, 23);
    QFont nameFont = lblExeVasion->font();
    nameFont.setPixelSize(20);
    lblExeVasion->setFont(nameFont);

    Label2 = new QLabel(QStringLiteral("© Pinlet project"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(65, 39, 153, 17);
    QFont noticeFont(QStringLiteral("Arial"));
    noticeFont.setPixelSize(14);
    Label2->setFont(noticeFont);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(9, 65, 631, 598);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont memoFont = Memo1->font();
    memoFont.setPixelSize(16);
    Memo1->setFont(memoFont);
    // Joining with newlines gives back the file's text without its last newline, so the memo does
    // not end in an empty line.
    Memo1->setPlainText(helpTextLines().join(u'\n'));

    setTabOrder(ImageViewer1, lblExeVasion);
    setTabOrder(lblExeVasion, Memo1);
    setTabOrder(Memo1, Label2);

    // Runs after the memo holds the help text, because FormCreate puts the version line in front
    // of it.
    FormCreate();
}

TForm3::~TForm3() = default;

void TForm3::FormCreate()
{
    lblExeVasion->setText(QStringLiteral("Pinlet"));
    // A cursor at the start puts the version line and a blank line above the help text. moveCursor
    // then puts the memo's own view back at the top.
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(QStringLiteral("Pinlet V1.6\n\n"));
    Memo1->moveCursor(QTextCursor::Start);
}

// The path line is refreshed before the base show, which places the window on its first show.
void TForm3::showEvent(QShowEvent *event)
{
    // Taken from the note each time: it is the file the note reads and writes.
    showSettingsFile();
    ToolWindow::showEvent(event);
}

void TForm3::showSettingsFile()
{
    // With no note form, the line shows the caption with an empty path.
    const QString line = tr("設定ファイル: %1").arg(Form1 ? Form1->shownSettingsPath() : QString());
    // Once the line is in place, an unchanged path leaves the memo alone. The path line is always
    // the memo's last block.
    if (m_settingsFileShown && Memo1->document()->lastBlock().text() == line)
        return;
    // A cursor of its own: the reader's place in the memo stays where it was.
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::End);
    // On later shows, selecting the last block together with its preceding newline means the
    // insert replaces "\nold" with "\nnew". On the first show, it simply appends.
    if (m_settingsFileShown)
        cursor.select(QTextCursor::BlockUnderCursor); // the line with the newline before it
    cursor.insertText(u'\n' + line);
    m_settingsFileShown = true;
}
