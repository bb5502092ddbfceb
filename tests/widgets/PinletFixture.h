// SPDX-License-Identifier: MIT
#pragma once

// What the widget tests share: the three windows of a run, built fresh for each test with a
// settings file in a folder of the test's own, a key-state backend the test holds down keys on,
// and a watcher that answers the message boxes the windows open.

#include "platform/KeyState.h"
#include "ui/Forms.h"
#include "ui/TForm1.h"
#include "ui/TForm2.h"
#include "ui/TForm3.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Keys the test holds down, as the platform would report them.
class FakeKeyState : public KeyState
{
public:
    KeyLook look(quint16 virtualKey) override
    {
        ++queries;
        KeyLook key;
        key.down = down.contains(virtualKey);
        key.pressed = pressed.remove(virtualKey);
        return key;
    }
    bool startListening(std::function<void()> onChange) override
    {
        if (canListen)
            changed = std::move(onChange);
        return canListen;
    }
    void stopListening() override { changed = nullptr; }

    QSet<quint16> down;
    QSet<quint16> pressed; // went down since the key was last looked at
    int queries = 0;
    bool canListen = false;        // reports key changes as they happen, like XInput 2
    std::function<void()> changed; // set while listened to
};

// Closes every message box with its OK button as soon as it shows, noting its text. A hook may
// look at the program while a box is still open.
class MessageBoxWatcher : public QObject
{
public:
    MessageBoxWatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start();
    }
    QStringList texts;
    std::function<void(QMessageBox *)> whileOpen;

private:
    void answer()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible() || m_answered.contains(box))
                continue;
            m_answered.insert(box);
            texts << box->text();
            if (whileOpen)
                whileOpen(box);
            box->button(QMessageBox::Ok)->click();
        }
    }
    QTimer m_timer;
    QSet<QMessageBox *> m_answered;
};

class PinletWindows
{
public:
    PinletWindows()
    {
        note = NoteState{};
        m_form1 = std::make_unique<TForm1>();
        m_form2 = std::make_unique<TForm2>();
        m_form3 = std::make_unique<TForm3>();
        auto fakeKeys = std::make_unique<FakeKeyState>();
        keys = fakeKeys.get();
        m_form1->setKeyState(std::move(fakeKeys));
        // Only the fake keys: no desktop service is asked, whatever session the tests run in.
        m_form1->setDesktopShortcuts(nullptr);
        m_form1->setSettingsPath(settingsPath());
    }
    ~PinletWindows()
    {
        m_form3.reset();
        m_form2.reset();
        m_form1.reset();
    }

    QString settingsPath() const { return m_dir.filePath(QStringLiteral("Pinlet.ini")); }
    QString folder() const { return m_dir.path(); }

    void writeSettings(const QByteArray &content)
    {
        QFile f(settingsPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray settings() const
    {
        QFile f(settingsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Shows the note and answers the information box; returns once the first show is over.
    bool showFirstTime()
    {
        Form1->show();
        return QTest::qWaitFor([] { return !note.firstShow; }, 5000);
    }

    MessageBoxWatcher boxes;
    FakeKeyState *keys = nullptr;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<TForm3> m_form3;
};

// The colour of a pixel of a widget as it is drawn now.
inline QRgb pixelOf(QWidget *widget, QPoint at)
{
    return widget->grab().toImage().pixel(at);
}

// A test each of whose functions starts with fresh windows, the note shown and its first show
// over.
class ShownNoteTest : public QObject
{
    Q_OBJECT
protected:
    void openNote();
    std::unique_ptr<PinletWindows> m_windows;

private slots:
    void init();
    void cleanup();
};
