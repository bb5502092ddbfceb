// SPDX-License-Identifier: MIT
// Steady typing into the note's edit holding a memo of 10 MB while the settings keeper autosaves
// it at its usual cadence. A key comes every 50 ms for 12 s; each key's handling and the paint
// after it are timed, and so is every moment the event loop could not answer (a timer due every
// millisecond that fired late): a key pressed then waited that long. Prints the worst of both
// while a save ran and while none did, and how many saves were made. Goal: no key slower than a
// frame (16 ms) while a save runs.
#include "TenMegabyteLine.h"
#include "core/SettingsKeeper.h"
#include "noteedit/NoteEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace
{

double milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

struct Worst {
    double saving = 0;
    double idle = 0;
    void add(bool whileSaving, double ms)
    {
        double &worst = whileSaving ? saving : idle;
        worst = std::max(worst, ms);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    const QString memo = tenMegabyteLine();
    NoteEdit note;
    showAsTheNote(note);
    note.setText(memo);
    QImage image(note.size(), QImage::Format_ARGB32_Premultiplied);

    SettingsKeeper keeper;
    keeper.setPath(dir.filePath(NoteSettingsFile::fileName));
    keeper.setShown([&note] {
        NoteSettings shown;
        shown.text = note.text();
        return shown;
    });
    keeper.open();
    keeper.begin();
    int saves = 0;
    QObject::connect(&keeper, &SettingsKeeper::saved, [&saves] { ++saves; });
    // The first save of the memo, before the measure: typing goes on into a file that has it.
    keeper.saveNow();

    Worst keys;
    Worst stalls;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.nsecsElapsed();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        stalls.add(keeper.isSaving(), milliseconds(now - lastTick));
        lastTick = now;
    });
    QTimer typing;
    typing.setInterval(50);
    QObject::connect(&typing, &QTimer::timeout, [&] {
        const bool saving = keeper.isSaving();
        QElapsedTimer key;
        key.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
        QApplication::sendEvent(&note, &press);
        note.render(&image);
        keys.add(saving || keeper.isSaving(), milliseconds(key.nsecsElapsed()));
    });
    QObject::connect(&note, &NoteEdit::textChanged, &keeper, &SettingsKeeper::noteMayHaveChanged);
    tick.start();
    typing.start();
    QTimer::singleShot(12000, &app, &QApplication::quit);
    app.exec();
    keeper.finishBackgroundSave();

    std::printf("typing_saves %d\n", saves);
    std::printf("typing_key_worst_saving_ms %.1f\ntyping_key_worst_idle_ms %.1f\n", keys.saving,
                keys.idle);
    std::printf("typing_stall_worst_saving_ms %.1f\ntyping_stall_worst_idle_ms %.1f\n",
                stalls.saving, stalls.idle);
    return 0;
}
