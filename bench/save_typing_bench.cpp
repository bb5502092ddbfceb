// SPDX-License-Identifier: MIT
// Steady typing into the note's edit holding a memo of 10 MB while the settings keeper autosaves
// it at its usual cadence. A key comes every 50 ms for 12 s; each key's handling and the paint
// after it are timed, and so is every moment the event loop could not answer (a timer due every
// millisecond that fired late): a key pressed then waited that long. Prints the median and the
// worst key and the worst stall while a save ran and while none did, beside the goal of a frame
// (16 ms), and how many saves were made.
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
#include <vector>

namespace
{

double milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

// One frame at 60 Hz.
constexpr double kGoalMs = 16;

// Times taken while a save ran and while none did.
struct Times {
    std::vector<double> saving;
    std::vector<double> idle;
    void add(bool whileSaving, double ms) { (whileSaving ? saving : idle).push_back(ms); }
};

void printTimes(const char *name, const char *when, std::vector<double> times, bool withMedian)
{
    if (times.empty()) {
        std::printf("%s_%s: none\n", name, when);
        return;
    }
    std::sort(times.begin(), times.end());
    if (withMedian)
        std::printf("%s_median_%s_ms %.1f goal %.0f\n", name, when, times[times.size() / 2],
                    kGoalMs);
    std::printf("%s_worst_%s_ms %.1f goal %.0f\n", name, when, times.back(), kGoalMs);
}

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

    Times keys;
    Times stalls;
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
    printTimes("typing_key", "saving", keys.saving, true);
    printTimes("typing_key", "idle", keys.idle, true);
    printTimes("typing_stall", "saving", stalls.saving, false);
    printTimes("typing_stall", "idle", stalls.idle, false);
    return 0;
}
