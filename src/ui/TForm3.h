// SPDX-License-Identifier: MIT
#pragma once

#include "Forms.h"
#include "ToolWindow.h"

class QLabel;
class QPlainTextEdit;
class QShowEvent;

// The about window: the note's picture, the program's name, a notice, and the version line with
// the help text in a read-only memo, the settings file's path below it.
class TForm3 : public ToolWindow
{
    Q_OBJECT
public:
    TForm3();
    ~TForm3() override;

    QLabel *ImageViewer1; // the picture
    QLabel *lblExeVasion; // the program's name and version
    QLabel *Label2;
    QPlainTextEdit *Memo1;

    void FormCreate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Below the help text: where this note's settings file lies, as the note uses it.
    void showSettingsFile();
    bool m_settingsFileShown = false;
    FormSlot<TForm3> m_formSlot{Form3, this};
};

// The stored help text, line by line, as the memo holds it below the version line.
QStringList helpTextLines();
