// SPDX-License-Identifier: MIT
#include "NoteWindow.h"

#include "AboutWindow.h" // the about window it owns once opened
#include "BringBack.h"
#include "ErrorBox.h"
#include "NoteTypeface.h"
#include "core/NoteModel.h"
#include "core/NoteSettings.h"
#include "core/ScreenFit.h"
#include "core/SettingsKeeper.h"
#include "core/TextSize.h"
#include "noteedit/NoteEdit.h"
#include "platform/FreeMemory.h"
#include "platform/SettingsLocation.h"
#include "ui/widgets/MonochromeEffect.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMoveEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

Q_LOGGING_CATEGORY(lcNoteEnd, "pinlet.exit")

namespace
{
const int kDesignTextSize = 15;
// How often a note that should hand over to a newer one tries again to save first.
const int kHandOverRetry = 5000;
} // namespace

NoteWindow::NoteWindow(NoteModel &model)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_model(model)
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
    connect(m_keeper, &SettingsKeeper::changedOnDisk, this, &NoteWindow::takeSettings);
    connect(m_keeper, &SettingsKeeper::saved, this, &NoteWindow::settingsSaved);
    setSettingsPath(settingsLocation().path, settingsLocation().shownAs);

    noteEdit = new NoteEdit(this);
    noteEdit->setObjectName(QStringLiteral("Edit1"));
    noteEdit->setGeometry(0, 0, 200, 25);
    QFont font(noteTypeface());
    font.setPixelSize(kDesignTextSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    noteEdit->setFont(font);
    noteEdit->setToolTip(tr("閉じるキーはCtrl+Alt+X"));
    noteEdit->setAccessibleName(tr("付箋のメモ"));

    greyEffect = new MonochromeEffect(noteEdit);
    greyEffect->setObjectName(QStringLiteral("MonochromeEffect1"));
    greyEffect->setEnabled(false);
    noteEdit->setGraphicsEffect(greyEffect);

    createPopupMenu();
    connectMouseGestures();

    connect(noteEdit, &NoteEdit::textChanged, this, &NoteWindow::noteMayHaveChanged);

    blinkTimer = new QTimer(this);
    blinkTimer->setObjectName(QStringLiteral("Timer2"));
    blinkTimer->setInterval(1000);
    connect(blinkTimer, &QTimer::timeout, this, &NoteWindow::switchGrey);

    connect(&m_model, &NoteModel::widthChanged, this, &NoteWindow::showWidth);
    connect(&m_model, &NoteModel::textSizeChanged, this, &NoteWindow::showTextSize);
    connect(&m_model, &NoteModel::backgroundColorChanged, this, &NoteWindow::showBackgroundColor);
    connect(&m_model, &NoteModel::textColorChanged, this, &NoteWindow::showTextColor);
    connect(&m_model, &NoteModel::blinkingChanged, this, &NoteWindow::showBlinking);
    connect(&m_model, &NoteModel::keyWatchingChanged, this, &NoteWindow::showKeyWatching);
    connect(&m_model, &NoteModel::hotKeyDigitChanged, this, &NoteWindow::showHotKeyDigit);
    connect(&m_model, &NoteModel::toggleRequested, this, &NoteWindow::toggleNote);
    connect(&m_model, &NoteModel::closeRequested, this, [this] { close(); });

    watchScreens();
    resize(200, 25);
}

NoteWindow::~NoteWindow() = default;

void NoteWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window exists now; see eventFilter. Installing it again changes nothing.
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
    // The first-show sequence runs once the window has become visible, from the event loop.
    if (!event->spontaneous())
        QTimer::singleShot(0, this, &NoteWindow::runFirstShow);
}

void NoteWindow::runFirstShow()
{
    // Showing the note again, even from inside the information box, repeats nothing.
    if (!m_firstShowPending || m_firstShowRunning)
        return;
    m_firstShowRunning = true;
    // The model has no text size yet: the note takes the smallest until it shows the one read.
    m_model.setTextSize(m_model.textSize());
    m_widthDrag.reset();
    readSettingsFile();
    fillDigitMenu();
    showHotKeyDigit();
    showStartNotice(tr("Pinlet フォームに色を適用します"));
    m_model.showLook();
    m_firstShowPending = false;
    m_firstShowRunning = false;
    m_keeper->begin();
    emit firstShowDone();
    // What the start-up and the information box freed is not needed again.
    QTimer::singleShot(0, this, [] { returnFreeMemoryToSystem(); });
}

void NoteWindow::showStartNotice(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Pinlet"), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("InformationBox"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec(); // however it is closed, the first show goes on
}

void NoteWindow::closeEvent(QCloseEvent *event)
{
    // A close asked for while this one waits in its error box waits too (see eventFilter).
    if (m_closeInProgress) {
        event->ignore();
        return;
    }
    m_closeInProgress = true;
    m_keeper->setClosing(true);
    const QString failure = saveForClose();
    if (!failure.isEmpty()) {
        // Told first: a close asked for on the command line is answered while the box shows.
        emit closeFailed(failure);
        showErrorBox(failure);
    }
    m_closeInProgress = false;
    m_keeper->setClosing(false);
    if (!failure.isEmpty()) {
        event->ignore();
        return;
    }
    m_keeper->stop();
    event->accept();
    emit noteClosed();
}

void NoteWindow::handOverToNewerNote()
{
    // A note that has not yet read its file has nothing of its own to save: it waits until it has.
    if (m_firstShowPending) {
        connect(this, &NoteWindow::firstShowDone, this, &NoteWindow::handOverToNewerNote,
                Qt::SingleShotConnection);
        return;
    }
    if (m_closeInProgress)
        return; // the close under way ends the note, or keeps it open with its box
    const QString failure = writeSettingsFile();
    if (!failure.isEmpty()) {
        qCWarning(lcNoteEnd,
                  "a newer note runs on this settings file, but this one cannot save "
                  "(%s): it stays open and tries again in %d s",
                  qPrintable(QString(failure).replace(u'\n', QStringLiteral(": "))),
                  kHandOverRetry / 1000);
        QTimer::singleShot(kHandOverRetry, this, &NoteWindow::handOverToNewerNote);
        return;
    }
    qCInfo(lcNoteEnd, "a newer note runs on %s: this one has saved and ends",
           qPrintable(shownSettingsPath()));
    m_keeper->stop();
    hide();
    emit noteClosed();
}

bool NoteWindow::eventFilter(QObject *watched, QEvent *event)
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

void NoteWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The user cannot move a note that no display shows: such a move is the program's (the note
    // brought into view) or the window manager's (its display gone), and the place stays the
    // user's. The first show places the note itself.
    if (!m_firstShowPending && event->oldPos() != event->pos() &&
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
void NoteWindow::ensureOnScreen()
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

void NoteWindow::watchScreens()
{
    const auto watchScreen = [this](QScreen *screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &NoteWindow::screensChanged);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, watchScreen);
    connect(qApp, &QGuiApplication::screenRemoved, this, &NoteWindow::screensChanged);
}

void NoteWindow::screensChanged()
{
    // Once the signals of one change have all come and the list of displays is up to date. Until
    // the first show has ended it places the note itself.
    QTimer::singleShot(0, this, [this] {
        if (!m_firstShowPending)
            ensureOnScreen();
    });
}

void NoteWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    noteMayHaveChanged();
}

void NoteWindow::showWidth(int width)
{
    resize(width, height());
    noteEdit->resize(this->width(), noteEdit->height());
}

void NoteWindow::showTextSize(int size)
{
    QFont font = noteEdit->font();
    font.setPixelSize(size);
    noteEdit->setFont(font);
    noteEdit->resize(noteEdit->width(), TextSize::noteHeight(size));
    resize(width(), noteEdit->height());
    noteMayHaveChanged();
}

void NoteWindow::showBackgroundColor(qint32 color)
{
    noteEdit->setBackgroundColor(quint32(color));
    noteMayHaveChanged();
}

void NoteWindow::showTextColor(qint32 color)
{
    noteEdit->setTextColor(quint32(color));
    noteMayHaveChanged();
}

std::optional<quint32> NoteWindow::readBackColor() const
{
    return noteEdit->backgroundColor();
}

// While blinking is on, the note turns grey and back every second.
void NoteWindow::showBlinking(bool on)
{
    if (on) {
        if (!blinkTimer->isActive())
            blinkTimer->start();
    } else {
        blinkTimer->stop();
        greyEffect->setEnabled(false);
    }
}

void NoteWindow::switchGrey()
{
    greyEffect->setEnabled(!greyEffect->isEnabled());
}
