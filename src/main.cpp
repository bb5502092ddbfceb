// SPDX-License-Identifier: MIT
// Pinlet: a one-line sticky note that stays on top of the desktop.
#include "core/NoteModel.h"
#include "core/RescueFiles.h"
#include "core/UiLanguage.h"
#include "platform/CloseRequests.h"
#include "platform/NoteChannel.h"
#include "platform/PlatformChoice.h"
#include "platform/StateFolder.h"
#include "ui/HotKeyWatcher.h"
#include "ui/NoteRescue.h"
#include "ui/NoteStart.h"
#include "ui/NoteTypeface.h"
#include "ui/NoteWindow.h"
#include "ui/PinletApplication.h"
#include "ui/ProgramIcon.h"
#include "ui/ProgramMessages.h"
#include "ui/SaveOnAbruptExit.h"
#include "ui/SessionEnd.h"
#include "ui/SettingsWindow.h"
#include "ui/Translation.h"

#include <QFont>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/stat.h>
#endif

int main(int argc, char **argv)
{
#ifndef Q_OS_WIN
    // A peer gone from a socket or pipe is an error where it happens, not the note's end.
    std::signal(SIGPIPE, SIG_IGN);
    // What the note makes (its settings file, conflict copies, lock file, folders) is the user's
    // alone: it holds the memo. A file that exists keeps its mode.
    ::umask(077);
#endif
    ProgramMessages messages;
    if (const auto end = runCommandLine(argc, argv))
        return endStart(argc, argv, *end, messages);

    // One note per settings file: a second start brings up the running one and ends, before it
    // needs a display.
    NoteChannel channel(noteSettingsPath());
    if (const auto end = handOverToRunningNote(channel))
        return endStart(argc, argv, *end, messages);

    choosePlatformBeforeStart();
    messages.endOnFatal(ExitCode::notStarted);
    PinletApplication app(argc, argv);
    messages.endOnFatal(std::nullopt);
    listenForStarts(channel);
    app.setApplicationName(QStringLiteral("Pinlet"));
    app.setWindowIcon(programIcon());
    installTranslation(app, desktopUiLanguage());
    // Every window speaks in the note's own typeface, so only one CJK font is loaded.
    QFont uiFont = QApplication::font();
    uiFont.setFamilies({noteTypeface()});
    QApplication::setFont(uiFont);
    // The program ends when the note closes, even with the settings or about window open.
    app.setQuitOnLastWindowClosed(false);

    // What the note is, and the keys that show, hide and close it, below its windows.
    NoteModel note;
    HotKeyWatcher hotKeys(note);
    // The note and its settings window, in this order (the about window is made when it is first
    // opened); only the note is shown, as soon as it exists: its window is on the screen while the
    // settings window is built. Its first-show sequence runs from the event loop, once both exist.
    NoteWindow noteWindow(note);
    noteWindow.show();
    SettingsWindow settingsWindow(note);
    QObject::connect(&noteWindow, &NoteWindow::settingsWindowAsked, &settingsWindow,
                     &ToolWindow::bringUp);
    // A close asked for on the command line is answered once it has saved, or failed to.
    QObject::connect(&noteWindow, &NoteWindow::noteClosed, &channel, &NoteChannel::closeDone);
    QObject::connect(&noteWindow, &NoteWindow::closeFailed, &channel, &NoteChannel::closeFailed);
    QObject::connect(&noteWindow, &NoteWindow::noteClosed, &app, &QCoreApplication::quit);
    QObject::connect(&channel, &NoteChannel::commandReceived, &noteWindow, &NoteWindow::obey);
    // A note started while this one's lock file was gone runs on: this one hands over to it.
    QObject::connect(&channel, &NoteChannel::anotherNoteTookOver, &noteWindow,
                     &NoteWindow::handOverToNewerNote);

    // What an end cannot save to the settings file is kept in a rescue file; a start tells of
    // one that is newer than the settings file it read.
    RescueFiles rescueFiles(userStateFolder());
    noteWindow.setRescueFiles(&rescueFiles);
    QObject::connect(
        &noteWindow, &NoteWindow::firstShowDone, &noteWindow,
        [&noteWindow, &rescueFiles] { tellOfNewerRescueFiles(noteWindow, rescueFiles); },
        Qt::SingleShotConnection);

    // Every other ending takes the note's close path, which saves the settings file.
    watchCloseRequests(&app, [&noteWindow] { noteWindow.close(); });
    saveAtSessionEnd(&app, &noteWindow, &rescueFiles);
    // A lost display ends the program from inside the event loop, past every close.
    SaveOnAbruptExit abruptExit(noteWindow, rescueFiles);

    const int exitCode = app.exec();
    // Its socket and timers go with the application's event loop; the lock stays to the end.
    channel.closeChannel();
    return exitCode;
}
