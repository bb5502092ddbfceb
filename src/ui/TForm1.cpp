// SPDX-License-Identifier: MIT
#include "TForm1.h"

#include "BringBack.h"
#include "ErrorBox.h"
#include "Forms.h"
#include "NoteTypeface.h"
#include "TForm2.h"
#include "TForm3.h" // the about window it owns once opened
#include "core/NoteSettings.h"
#include "core/ScreenFit.h"
#include "core/SettingsKeeper.h"
#include "noteedit/NoteEdit.h"
#include "platform/FreeMemory.h"
#include "platform/KeyState.h"
#include "platform/SettingsLocation.h"
#include "ui/widgets/MonochromeEffect.h"
#include "ui/widgets/TrackBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QMoveEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace
{
const int kDesignTextSize = 15;
} // namespace

TForm1::TForm1() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    // The title is never seen; screen readers say what the note is instead.
    setAccessibleName(QStringLiteral("Pinlet"));
    setAccessibleDescription(tr("常に手前に表示される一行の付箋"));
    m_keeper = new SettingsKeeper(this);
    m_keeper->setShown([this] { return currentSettings(); });
    // Pinlet's folder in the user's configuration folder is made at the first save that writes.
    // A portable note's folder is the program's: it follows it, and never makes it again.
    if (settingsLocation().inConfigFolder) {
        m_keeper->setFolderMaker(
            [](const QString &path, QString *error) { return makeSettingsFolder(path, error); });
    } else {
        m_keeper->setFollowFolder(true);
    }
    connect(m_keeper, &SettingsKeeper::changedOnDisk, this, &TForm1::takeSettings);
    connect(m_keeper, &SettingsKeeper::saved, this, &TForm1::settingsSaved);
    setSettingsPath(settingsLocation().path, settingsLocation().shownAs);

    Edit1 = new NoteEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(0, 0, 200, 25);
    QFont font(noteTypeface());
    font.setPixelSize(kDesignTextSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    Edit1->setFont(font);
    Edit1->setToolTip(tr("閉じるキーはCtrl+Alt+X"));
    Edit1->setAccessibleName(tr("付箋のメモ"));

    MonochromeEffect1 = new MonochromeEffect(Edit1);
    MonochromeEffect1->setObjectName(QStringLiteral("MonochromeEffect1"));
    MonochromeEffect1->setEnabled(false);
    Edit1->setGraphicsEffect(MonochromeEffect1);

    createPopupMenu();
    connectMouseGestures();

    tmKiiOnOff = new QTimer(this);
    tmKiiOnOff->setObjectName(QStringLiteral("tmKiiOnOff"));
    tmKiiOnOff->setInterval(100);
    connect(tmKiiOnOff, &QTimer::timeout, this, &TForm1::tmKiiOnOffTimer);
    m_keyState = createKeyState();
    tmKiiOnOff->start();

    connect(Edit1, &NoteEdit::textChanged, this, &TForm1::noteMayHaveChanged);

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);

    watchScreens();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    note.toggleNum = QStringLiteral("1");
    note.keyStrs = {note.toggleNum, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                    QStringLiteral("X")};
    for (std::size_t i = 0; i < note.keyStrs.size(); ++i)
        note.keyCodes[i] = note.keyStrs[i].at(0).unicode();
    resize(200, 25);
    note.firstShow = true;
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window exists now; see eventFilter. Installing it again changes nothing.
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
    // The first-show sequence runs once the window has become visible, from the event loop.
    if (!event->spontaneous())
        QTimer::singleShot(0, this, &TForm1::FormShow);
}

void TForm1::FormShow()
{
    // Showing the note again, even from inside the information box, repeats nothing.
    if (!note.firstShow || m_firstShowRunning)
        return;
    m_firstShowRunning = true;
    if (!tmKiiOnOff->isActive())
        tmKiiOnOff->start();
    Form2->mojTakaHenko(note.fontHeight);
    note.widthDrag = false;
    iniYomu();
    pmNumSetting();
    hintHenkoHyoj(note.toggleNum);
    myMesejBoxOk(tr("Pinlet フォームに色を適用します"));
    applyColorF();
    applyColorM();
    Form2->TrackBar1->setValue(double(width()));
    Form2->mojTakaHenko(note.fontHeight);
    note.firstShow = false;
    m_firstShowRunning = false;
    m_keeper->begin();
    emit firstShowDone();
    // What the start-up and the information box freed is not needed again.
    QTimer::singleShot(0, this, [] { returnFreeMemoryToSystem(); });
}

void TForm1::myMesejBoxOk(const QString &moj)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Pinlet"), moj, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("InformationBox"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec(); // however it is closed, the first show goes on
}

void TForm1::FormCloseQuery()
{
    iniKaku(); // throws when the file cannot be written
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A close asked for while this one waits in its error box waits too (see eventFilter).
    if (m_closeInProgress) {
        event->ignore();
        return;
    }
    m_closeInProgress = true;
    m_keeper->setClosing(true);
    bool saved = false;
    runHandler([&] {
        try {
            FormCloseQuery();
        } catch (const PinletError &error) {
            emit closeFailed(error.message());
            throw;
        } catch (const std::exception &error) {
            emit closeFailed(QString::fromLocal8Bit(error.what()));
            throw;
        }
        saved = true;
    });
    m_closeInProgress = false;
    m_keeper->setClosing(false);
    if (!saved) {
        event->ignore();
        return;
    }
    m_keeper->stop();
    event->accept();
    emit noteClosed();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Qt takes a second close of a window whose close is still running (the window manager's,
    // then SIGTERM or Ctrl+Alt+X while the error box is open) as done and takes the window down
    // without asking the widget, which left a process without its note that no close could end.
    // The note stays until a close has saved.
    if (event->type() == QEvent::Close && m_closeInProgress && watched == windowHandle()) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The user cannot move a note that no display shows: such a move is the program's (the note
    // brought into view) or the window manager's (its display gone), and the place stays the
    // user's. The first show places the note itself.
    if (!note.firstShow && event->oldPos() != event->pos() &&
        !isSeen(QRect(event->oldPos(), size()), displayWorkAreas())) {
        if (m_keptPlace && m_keptPlace->shownAt == event->oldPos())
            m_keptPlace->shownAt = event->pos();
        else
            m_keptPlace = KeptPlace{event->oldPos(), event->pos()};
    }
    noteMayHaveChanged();
}

// Pulls the note back onto the desktop where no display holds it: at the first show, from the
// place read from the file, and whenever a display goes or a work area shrinks, so that the
// note stands where the next start would put it.
void TForm1::ensureOnScreen()
{
    const QList<QRect> areas = displayWorkAreas();
    const QRect noteRect(x(), y(), width(), height());
    const QPoint place = fitOnScreens(noteRect, areas);
    if (place == noteRect.topLeft())
        return;
    // A place that no display shows is not one the user could choose on this layout, but it is
    // the user's on another (the display of the desk, another scale): the file keeps it until the
    // user moves the note. A place a display shows at least in part gives way to the check's.
    std::optional<KeptPlace> kept = m_keptPlace;
    if (kept && kept->shownAt == noteRect.topLeft())
        kept->shownAt = place;
    else if (!isSeen(noteRect, areas))
        kept = KeptPlace{noteRect.topLeft(), place};
    else
        kept.reset();
    move(place);
    m_keptPlace = kept; // whatever the move itself seemed to say
}

void TForm1::watchScreens()
{
    const auto watchScreen = [this](QScreen *screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &TForm1::screensChanged);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, watchScreen);
    connect(qApp, &QGuiApplication::screenRemoved, this, &TForm1::screensChanged);
}

void TForm1::screensChanged()
{
    // Once the signals of one change have all come and the list of displays is up to date. Until
    // the first show has ended it places the note itself.
    QTimer::singleShot(0, this, [this] {
        if (!note.firstShow)
            ensureOnScreen();
    });
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    noteMayHaveChanged();
}

void TForm1::applyColorF()
{
    Edit1->setBackgroundColor(quint32(note.colorF));
    noteMayHaveChanged();
}

void TForm1::applyColorM()
{
    Edit1->setTextColor(quint32(note.colorM));
    noteMayHaveChanged();
}

std::optional<quint32> TForm1::readBackColor() const
{
    return Edit1->backgroundColor();
}

// While blinking is on, the note turns grey and back every second.
void TForm1::Timer2Timer()
{
    MonochromeEffect1->setEnabled(!MonochromeEffect1->isEnabled());
}

void TForm1::showToolWindow(QWidget *window)
{
    bringBack(window);
}
