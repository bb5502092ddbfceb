// SPDX-License-Identifier: MIT
#pragma once

#include "ToolWindow.h"

class QLabel;
class QPlainTextEdit;
class QShowEvent;

// The about window: the note's picture, the program's name, a notice, and the version line with
// the help text in a read-only memo, the settings file's path below it.
class AboutWindow : public ToolWindow
{
    Q_OBJECT
public:
    AboutWindow();
    ~AboutWindow() override;

    // Components. Their object names are the ones they have always had (ImageViewer1,
    // lblExeVasion, Label2, Memo1).
    QLabel *picture;     // the picture
    QLabel *programName; // the program's name and version
    QLabel *notice;
    QPlainTextEdit *helpMemo;

    // The settings file's path as the note shows it, for the line below the help text.
    void setSettingsFile(const QString &shownPath);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Below the help text: where this note's settings file lies, as the note uses it.
    void showSettingsFile();
    void showVersion();

    QString m_settingsFile;
    bool m_settingsFileShown = false;
};

// The stored help text, line by line, as the memo holds it below the version line.
QStringList helpTextLines();
