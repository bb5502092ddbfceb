// SPDX-License-Identifier: MIT
#include "NoteRescue.h"

#include "NoteWindow.h"
#include "core/IniFile.h"
#include "core/NoteSettings.h"
#include "core/RescueFiles.h"
#include "core/SettingsKeeper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <QMessageBox>

// Warnings here go under their own logging category, so they can be filtered apart from other
// messages.
Q_LOGGING_CATEGORY(lcNoteRescue, "pinlet.rescue")

namespace
{
// As much of a rescued memo as the box shows.
constexpr qsizetype kShownMemo = 200;

// Empty when the rescue file cannot be loaded; a memo longer than 200 characters is cut to its
// first 200 plus an ellipsis.
QString shownMemo(const QString &rescueFile)
{
    const std::optional<IniDocument> document = IniFile::load(rescueFile);
    if (!document)
        return QString();
    const QString memo = NoteSettingsFile::read(*document).text;
    return memo.size() > kShownMemo ? memo.left(kShownMemo) + QStringLiteral("…") : memo;
}
} // namespace

void rescueWhatIsUnsaved(NoteWindow &noteWindow, RescueFiles &rescueFiles)
{
    // Nothing is written when the keeper holds nothing unsaved.
    if (!noteWindow.settingsKeeper()->hasUnsavedChanges())
        return;
    // The current settings go to a rescue file along with the current time; the result tells
    // whether it was written, where, and otherwise why not.
    const RescueFiles::Kept kept = rescueFiles.keep(
        noteWindow.settingsPath(), noteWindow.currentSettings(), QDateTime::currentDateTime());
    if (kept)
        qCWarning(lcNoteRescue, "%s could not be saved at the end: the note is kept in %s",
                  qPrintable(noteWindow.shownSettingsPath()),
                  qPrintable(QDir::toNativeSeparators(kept.path)));
    else
        qCWarning(lcNoteRescue,
                  "%s could not be saved at the end, nor could the note be kept in %s: %s",
                  qPrintable(noteWindow.shownSettingsPath()),
                  qPrintable(QDir::toNativeSeparators(rescueFiles.folder())),
                  qPrintable(kept.errorString));
}

void tellOfNewerRescueFiles(NoteWindow &noteWindow, const RescueFiles &rescueFiles)
{
    // Only rescue files newer than the settings file count; with none, no box is shown.
    const QStringList newer = rescueFiles.newerThanSettings(noteWindow.settingsPath());
    if (newer.isEmpty())
        return;
    QStringList shown;
    for (const QString &file : newer)
        shown << QDir::toNativeSeparators(file);
    // Every newer file is listed, while the memo shown comes from the last one in the list.
    const QString text =
        QCoreApplication::translate(
            "NoteRescue", "前回、%1 に保存できなかったメモと設定を次のファイルに控えてあります。"
                          "いまのメモより新しい内容です。\n%2\n\n控えのメモ：%3")
            .arg(noteWindow.shownSettingsPath(), shown.join(u'\n'), shownMemo(newer.constLast()));
    qCWarning(lcNoteRescue, "rescue files newer than %s: %s",
              qPrintable(noteWindow.shownSettingsPath()),
              qPrintable(shown.join(QStringLiteral(", "))));
    QMessageBox box(QMessageBox::Information, QStringLiteral("Pinlet"), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("RescueNotice"));
    // Plain text keeps file names and memo from being read as markup.
    box.setTextFormat(Qt::PlainText);
    // Modal: the call blocks until the box is dismissed.
    box.exec();
}
