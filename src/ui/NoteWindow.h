// SPDX-License-Identifier: MIT
#pragma once

#include "core/CommandLine.h"
#include "core/NoteSettings.h"

#include <QPoint>
#include <QPointF>
#include <QWidget>

#include <memory>
#include <optional>

class AboutWindow;
class MonochromeEffect;
class NoteEdit;
class NoteModel;
class QAction;
class RescueFiles;
class SettingsKeeper;
class QMenu;
class QTimer;

// The note: a frameless window that stays on top and holds nothing but its one-line edit. It
// shows the note model (core/NoteModel.h) and changes it through its menu and gestures; it reaches
// no other window's widgets. Its member definitions are spread over files by concern:
// NoteWindow.cpp (creation, first show, close, what it shows of the model),
// NoteWindowSettingsFile.cpp (the settings file), NoteWindowMenu.cpp, NoteWindowHotKeys.cpp and
// NoteWindowGestures.cpp.
class NoteWindow : public QWidget
{
    Q_OBJECT
public:
    explicit NoteWindow(NoteModel &model);
    ~NoteWindow() override;

    // Components. Their object names are the ones they have always had (Edit1, PopupMenu1,
    // pmPaste, ...): tests and assistive tools find them by those.
    NoteEdit *noteEdit;
    MonochromeEffect *greyEffect;
    QMenu *popupMenu;       // the right-click menu
    QMenu *keyWatchingMenu; // "key watching" submenu, with its on and off items
    QAction *keyWatchingOnItem;
    QAction *keyWatchingOffItem;
    QMenu *hotKeyDigitMenu; // submenu of the show/hide digits
    QAction *settingsItem;  // opens the settings window
    QAction *pasteItem;     // the clipboard's first line becomes the text
    QAction *minimiseItem;
    QAction *aboutItem;
    QAction *hyphensItem; // the line of hyphens: an ordinary item, not a separator
    QAction *closeItem;
    QTimer *blinkTimer; // blinking: switches the grey effect every second

    // The first-show sequence (reading the settings file) has yet to run, or runs.
    bool firstShowPending() const { return m_firstShowPending; }

    // The background colour the edit's look holds, once the look is built at its first paint.
    std::optional<quint32> readBackColor() const;

    // The settings file, kept by m_keeper (see core/SettingsKeeper.h).
    QString settingsPath() const;
    // The path the file is reached by, and the one messages show (they differ only for a folder
    // whose name is not valid in the locale's encoding).
    void setSettingsPath(const QString &path, const QString &shownAs = QString());
    QString shownSettingsPath() const;
    // What the settings file would hold if the note closed now.
    NoteSettings currentSettings() const;
    // Saves what changed since the last save, on return and without a message: a session save
    // and the last chance when the application is told to quit. (The autosave saves off the
    // event loop instead, in the keeper.)
    void saveIfChanged();
    // The same for an end without a close (the X server gone, see SaveOnAbruptExit): the file
    // alone, nothing taken into the note, as the display may be gone.
    void saveBeforeTheEnd();
    SettingsKeeper *settingsKeeper() const { return m_keeper; }
    // Where a close that cannot save keeps what the note holds, named in its error box.
    void setRescueFiles(RescueFiles *rescueFiles) { m_rescueFiles = rescueFiles; }

    // Popup menu.
    void openSettingsWindow(); // asks for it: the settings window is not the note's
    void pasteClipboard();
    void minimiseNote();
    void openAboutWindow();
    // The about window, once it has been opened.
    AboutWindow *aboutWindow() const { return m_aboutWindow.get(); }
    void switchKeyWatchingOn();
    void switchKeyWatchingOff();

    // What the show/hide key does, also asked for from outside (a second start, the command line).
    void toggleNote();
    // Shown, restored when minimised, in front and active.
    void showNote();
    // What a second start or the command line asks for.
    void obey(NoteCommand command);
    // A note started on the same settings file holds the lock every later start finds: this one
    // saves what it has and ends, without a box, so that one note runs on the file. Where it
    // cannot save, it stays open and tries again a little later.
    void handOverToNewerNote();

    // A Shift+middle-button drag sets the width.
    bool isDraggingWidth() const { return m_widthDrag.has_value(); }

    // Blinking: one tick of the blink timer.
    void switchGrey();

signals:
    // The note has closed: the program ends.
    void noteClosed();
    // A close could not save: the note stays open and its error box is about to show why.
    void closeFailed(const QString &reason);
    // The first-show sequence has ended.
    void firstShowDone();
    // The settings file was written.
    void settingsSaved();
    // The menu asked for the settings window.
    void settingsWindowAsked();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Creation, first show and close.
    void runFirstShow();
    void showStartNotice(const QString &text); // the information box of the first start
    // The close path: saves the settings. Empty when saved, else what the error box says (the
    // note then stays open, and what it holds is kept in a rescue file that the box names).
    QString saveForClose();

    // The settings file.
    void readSettingsFile();     // at the first show
    QString writeSettingsFile(); // empty when written, else why not
    // Shows the values of the keys given, as a read at the start would.
    void takeSettings(const NoteSettings &settings, SettingsKeys keys);
    // Something the settings file keeps may have changed: once the first show is over, it is
    // saved at most two seconds after the first unsaved change, so that a crash or power loss
    // loses at most that much, also while the user goes on typing.
    void noteMayHaveChanged();

    // What the note shows of the model.
    void showWidth(int width);
    void showTextSize(int size);
    void showBackgroundColor(qint32 color);
    void showTextColor(qint32 color);
    void showBlinking(bool on);

    // The menu.
    void createPopupMenu();
    void fillDigitMenu(); // the digits submenu, filled once
    void chooseHotKeyDigit(QAction *item);
    void chooseKeyWatching(bool on);
    void showKeyWatching();
    void showHotKeyDigit(); // the digit's item checked, and the digit in the tooltip

    // The mouse gestures.
    void connectMouseGestures();
    void startGesture(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, float x);
    void dragWidthTo(float x);
    void endGesture();
    void wheelTextSize(Qt::KeyboardModifiers modifiers, int delta);
    void startWindowDrag();

    NoteModel &m_model;
    SettingsKeeper *m_keeper;
    RescueFiles *m_rescueFiles = nullptr;
    bool m_firstShowPending = true;
    bool m_firstShowRunning = false;
    // A close is under way (it may wait in its error box).
    bool m_closeInProgress = false;
    // A width drag: where the pointer and the width were when it began.
    struct WidthDrag {
        float startX;
        float startWidth;
    };
    std::optional<WidthDrag> m_widthDrag;
    // The place the settings file held when the note last took it from the file.
    QPoint m_storedPlace;
    // The about window, made when it is first opened: most runs never show it, and it would hold
    // its text, picture and widgets all day.
    std::unique_ptr<AboutWindow> m_aboutWindow;
    // Where the window drag grabbed the note, relative to its top-left corner.
    std::optional<QPointF> m_windowDragGrab;
    QPointF m_lastPressGlobal;

    // Keeping the note on the displays: at the first show and whenever a display goes or a work
    // area shrinks (NoteWindow.cpp).
    void ensureOnScreen();
    void watchScreens();
    void screensChanged();
    // The place the note had where no display showed it (a display that is gone, another scale)
    // is the user's on another layout: the settings file keeps it as long as the note stands
    // where the program put it instead. Where the note stands decides, not the moves that led
    // there: the window manager's moves of a display that went may still come in after ours.
    struct KeptPlace {
        QPoint users;
        QPoint shownAt;
    };
    std::optional<KeptPlace> m_keptPlace;
};
