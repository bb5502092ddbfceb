// SPDX-License-Identifier: MIT
#pragma once

#include "Forms.h"
#include "core/CommandLine.h"
#include "core/HotKeyTick.h"
#include "core/NoteSettings.h"
#include "platform/DesktopShortcuts.h"

#include <QPoint>
#include <QPointF>
#include <QWidget>

#include <memory>
#include <optional>

class TForm3;

class KeyState;
class MonochromeEffect;
class NoteEdit;
class QAction;
class SettingsKeeper;
class QMenu;
class QMouseEvent;
class QTimer;
class QWheelEvent;

// The note: a frameless window that stays on top and holds nothing but its one-line edit.
// Its member definitions are spread over files by concern: TForm1.cpp (creation, first show,
// close, colours and blinking), TForm1Settings.cpp (the settings file), TForm1Menu.cpp,
// TForm1HotKeys.cpp and TForm1Gestures.cpp.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    // Components, under the names they carry as object names.
    NoteEdit *Edit1;
    MonochromeEffect *MonochromeEffect1;
    QMenu *PopupMenu1; // the right-click menu
    QMenu *pmKiiOnOff; // "key watching" submenu, with its on and off items
    QAction *pmSubKiiOn;
    QAction *pmSubKiiOff;
    QMenu *pmSelectNum;   // submenu of the show/hide digits
    QAction *pmSizeForm;  // opens the settings window
    QAction *pmPaste;     // the clipboard's first line becomes the text
    QAction *pmSaisyouka; // minimise
    QAction *pmAbout;
    QAction *pmKugiri; // the line of hyphens: an ordinary item, not a separator
    QAction *pmClose;
    QTimer *tmKiiOnOff; // watches the show/hide and close keys
    QTimer *Timer2;     // blinking: switches the grey effect every second

    // Creation, first show and close.
    void FormCreate();
    void FormShow();
    void myMesejBoxOk(const QString &moj); // the information box of the first start
    // The close path: saves the settings. A save that fails throws, and the note stays open.
    void FormCloseQuery();

    // Colours.
    void applyColorF();
    void applyColorM();
    std::optional<quint32> readBackColor() const;

    // The settings file, kept by m_keeper (see core/SettingsKeeper.h).
    void iniYomu(); // reads the settings file, at the first show
    void iniKaku(); // writes the settings file
    QString settingsPath() const;
    // The path the file is reached by, and the one messages show (they differ only for a folder
    // whose name is not valid in the locale's encoding).
    void setSettingsPath(const QString &path, const QString &shownAs = QString());
    QString shownSettingsPath() const;
    // What the settings file would hold if the note closed now.
    NoteSettings currentSettings() const;
    // Something the settings file keeps may have changed: once the first show is over, it is
    // saved at most two seconds after the first unsaved change, so that a crash or power loss
    // loses at most that much, also while the user goes on typing.
    void noteMayHaveChanged();
    // Saves what changed since the last save, on return and without a message: a session save
    // and the last chance when the application is told to quit. (The autosave saves off the
    // event loop instead, in the keeper.)
    void saveIfChanged();
    // The same for an end without a close (the X server gone, see SaveOnAbruptExit): the file
    // alone, nothing taken into the note, as the display may be gone.
    void saveBeforeTheEnd();
    SettingsKeeper *settingsKeeper() const { return m_keeper; }

    // Popup menu.
    void pmSizeFormClick();
    void pmPasteClick();
    void pmSaisyoukaClick();
    void pmAboutClick();
    void pmCloseClick();

    // Hot keys.
    void tmKiiOnOffTimer();
    void pmSubKiiOnClick();
    void pmSubKiiOffClick();
    void pmNumSetting();                      // fills the digits submenu, once
    void DynamicMenuItemClick(QAction *item); // a digit chosen in that submenu
    void hintHenkoHyoj(const QString &num);   // the chosen digit into the tooltip
    void setKeyState(std::unique_ptr<KeyState> keyState);
    // The shortcuts the desktop reports (a Wayland session's portal), or none: then only the
    // watched keys. Without this call the note asks the platform at its first key look.
    void setDesktopShortcuts(std::unique_ptr<DesktopShortcuts> shortcuts);
    // What the show/hide key does, also asked for from outside (a second start, the command line).
    void toggleNote();
    // Shown, restored when minimised, in front and active.
    void showNote();
    // What a second start or the command line asks for.
    void obey(NoteCommand command);

    // Mouse gestures.
    void Edit1MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, float X);
    void Edit1MouseMove(float X);
    void Edit1MouseUp();
    void Edit1MouseWheel(Qt::KeyboardModifiers shift, int WheelDelta);
    void StartWindowDrag();

    // Blinking.
    void Timer2Timer();

signals:
    // The note has closed: the program ends.
    void noteClosed();
    // A close could not save: the note stays open and its error box is about to show why.
    void closeFailed(const QString &reason);
    // The first-show sequence has ended.
    void firstShowDone();
    // The settings file was written.
    void settingsSaved();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FormSlot<TForm1> m_formSlot{Form1, this};

    void createPopupMenu();
    void connectMouseGestures();
    void showToolWindow(QWidget *window);
    // Shows the values of the keys given, as a read at the start would.
    void takeSettings(const NoteSettings &settings, SettingsKeys keys);

    SettingsKeeper *m_keeper;
    // A close is under way (it may wait in its error box).
    bool m_closeInProgress = false;
    void lookAtHotKeys();
    void watchHotKeys();
    void bindDesktopShortcuts();
    void desktopShortcutsBound();
    void desktopShortcutsFailed();
    void desktopShortcut(DesktopShortcuts::Action action);

    std::unique_ptr<KeyState> m_keyState;
    HotKeyPresses m_hotKeyPresses;
    bool m_listeningTried = false; // whether the platform reports key changes is found out once
    bool m_listening = false;      // it does, and the hot keys are on: nothing polls
    std::unique_ptr<DesktopShortcuts> m_desktopShortcuts;
    bool m_desktopShortcutsAsked = false; // the platform was asked for them, or they were given
    // The desktop holds the show/hide and close shortcuts: the keys are not watched as well,
    // which would act twice on one press.
    bool m_desktopShortcutsBound = false;
    // The place the settings file held when the note last took it from the file.
    QPoint m_storedPlace;
    // The about window, made when it is first opened: most runs never show it, and it would hold
    // its text, picture and widgets all day.
    std::unique_ptr<TForm3> m_aboutWindow;
    bool m_firstShowRunning = false;
    // Where the window drag grabbed the note, relative to its top-left corner.
    std::optional<QPointF> m_windowDragGrab;
    QPointF m_lastPressGlobal;

    // Keeping the note on the displays: at the first show and whenever a display goes or a work
    // area shrinks (TForm1.cpp).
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
