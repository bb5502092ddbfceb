// SPDX-License-Identifier: MIT
#pragma once

// What the widget tests share: the note model and the windows of a run, built fresh for each test
// with a settings file in a folder of the test's own, a key-state backend the test holds down keys
// on, and a watcher that answers the message boxes the windows open.

#include "core/NoteModel.h"
#include "platform/KeyState.h"
#include "ui/AboutWindow.h"
#include "ui/HotKeyWatcher.h"
#include "ui/NoteWindow.h"
#include "ui/SettingsWindow.h"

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
            // Marked on the box itself: a later box may be made at the address of one gone.
            if (!box || !box->isVisible() || box->property("answeredByTest").toBool())
                continue;
            box->setProperty("answeredByTest", true);
            texts << box->text();
            if (whileOpen)
                whileOpen(box);
            box->button(QMessageBox::Ok)->click();
        }
    }
    QTimer m_timer;
};

// The model, the hot keys and the windows, made as the program makes them.
class PinletWindows
{
public:
    PinletWindows()
    {
        m_model = std::make_unique<NoteModel>();
        m_hotKeys = std::make_unique<HotKeyWatcher>(*m_model);
        m_note = std::make_unique<NoteWindow>(*m_model);
        m_settings = std::make_unique<SettingsWindow>(*m_model);
        QObject::connect(m_note.get(), &NoteWindow::settingsWindowAsked, m_settings.get(),
                         &ToolWindow::bringUp);
        auto fakeKeys = std::make_unique<FakeKeyState>();
        keys = fakeKeys.get();
        m_hotKeys->setKeyState(std::move(fakeKeys));
        // Only the fake keys: no desktop service is asked, whatever session the tests run in.
        m_hotKeys->setDesktopShortcuts(nullptr);
        m_note->setSettingsPath(settingsPath());
    }
    ~PinletWindows()
    {
        m_settings.reset();
        m_note.reset();
        m_hotKeys.reset();
        m_model.reset();
    }

    NoteModel &model() const { return *m_model; }
    HotKeyWatcher *hotKeys() const { return m_hotKeys.get(); }
    NoteWindow *noteWindow() const { return m_note.get(); }
    SettingsWindow *settingsWindow() const { return m_settings.get(); }
    // The note's about window, once the note has opened it.
    AboutWindow *aboutWindow() const { return m_note->aboutWindow(); }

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
        m_note->show();
        return QTest::qWaitFor([this] { return !m_note->firstShowPending(); }, 5000);
    }

    MessageBoxWatcher boxes;
    FakeKeyState *keys = nullptr;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<NoteModel> m_model;
    std::unique_ptr<HotKeyWatcher> m_hotKeys;
    std::unique_ptr<NoteWindow> m_note;
    std::unique_ptr<SettingsWindow> m_settings;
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
    NoteModel &model() const { return m_windows->model(); }
    HotKeyWatcher *hotKeys() const { return m_windows->hotKeys(); }
    NoteWindow *noteWindow() const { return m_windows->noteWindow(); }
    SettingsWindow *settingsWindow() const { return m_windows->settingsWindow(); }
    AboutWindow *aboutWindow() const { return m_windows->aboutWindow(); }
    std::unique_ptr<PinletWindows> m_windows;

private slots:
    void init();
    void cleanup();
};
