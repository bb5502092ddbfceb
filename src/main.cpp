// Pinlet: a one-line sticky note that stays on top of the desktop.
#include "platform/CloseRequests.h"
#include "platform/NoteChannel.h"
#include "platform/PlatformChoice.h"
#include "ui/NoteStart.h"
#include "ui/NoteTypeface.h"
#include "ui/PinletApplication.h"
#include "ui/ProgramIcon.h"
#include "ui/SaveOnAbruptExit.h"
#include "ui/SessionEnd.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/Translation.h"

#include <QFont>

int main(int argc, char **argv)
{
    if (const auto exitCode = runCommandLine(argc, argv))
        return *exitCode;
    choosePlatformBeforeStart();
    PinletApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Pinlet"));
    app.setWindowIcon(programIcon());
    installTranslation(app);
    // Every window speaks in the note's own typeface, so only one CJK font is loaded.
    QFont uiFont = QApplication::font();
    uiFont.setFamilies({noteTypeface()});
    QApplication::setFont(uiFont);
    // The program ends when the note closes, even with the settings or about window open.
    app.setQuitOnLastWindowClosed(false);

    // One note per settings file: a second start brings up the running one and ends.
    NoteChannel channel(noteSettingsPath());
    if (const auto exitCode = handOverToRunningNote(channel))
        return *exitCode;

    // The note and its settings window, in this order (the about window is made when it is first
    // opened); only the note is shown, as soon as it exists: its window is on the screen while the
    // settings window is built. Its first-show sequence runs from the event loop, once both exist.
    TForm1 form1;
    form1.show();
    TForm2 form2;
    // A close asked for on the command line is answered once it has saved, or failed to.
    QObject::connect(&form1, &TForm1::noteClosed, &channel, &NoteChannel::closeDone);
    QObject::connect(&form1, &TForm1::closeFailed, &channel, &NoteChannel::closeFailed);
    QObject::connect(&form1, &TForm1::noteClosed, &app, &QCoreApplication::quit);
    QObject::connect(&channel, &NoteChannel::commandReceived, &form1, &TForm1::obey);

    // Every other ending takes the note's close path, which saves the settings file.
    watchCloseRequests(&app, [&form1] { form1.close(); });
    saveAtSessionEnd(&app, &form1);
    // A lost display ends the program from inside the event loop, past every close.
    saveOnAbruptExit(&form1);

    return app.exec();
}
