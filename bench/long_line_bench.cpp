// SPDX-License-Identifier: MIT
// The note's edit with a pasted line of 10 MB: how long setting the text, painting and a series
// of ordinary keys take. Prints the median and the worst, in milliseconds, of each key's handling
// together with the paint that follows it, beside the goal of one frame, in three situations:
//   note        the memo is the edit's alone;
//   held        another copy of the memo is held at each key, as the settings keeper holds the
//               one it was handed while a save is under way;
//   accessible  assistive tools listen: each edit of the text is told to them (the edit's model
//               and its announcer alone, without the widget and its paint).
// With --with-qlineedit, the same keys in a plain QLineEdit for comparison (seconds a key); with
// the name of a situation, that situation alone.
//
// Under valgrind --tool=callgrind --toggle-collect='*handleKey*' --toggle-collect='*editAndTell*'
// the instruction counts of the keys alone come out, repeatable on a busy machine.
#include "TenMegabyteLine.h"
#include "core/EditableLine.h"
#include "noteedit/NoteEdit.h"
#include "noteedit/NoteEditAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

namespace
{

// One frame at 60 Hz.
constexpr double kGoalMs = 16;

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *text;
};

// Keys a user would press after an accidental paste: look around, type, take it back, select.
const Key kKeys[] = {
    {Qt::Key_End, Qt::NoModifier, ""},       {Qt::Key_A, Qt::NoModifier, "a"},
    {Qt::Key_Backspace, Qt::NoModifier, ""}, {Qt::Key_Left, Qt::ControlModifier, ""},
    {Qt::Key_Home, Qt::NoModifier, ""},      {Qt::Key_Right, Qt::NoModifier, ""},
    {Qt::Key_B, Qt::NoModifier, "b"},        {Qt::Key_Z, Qt::ControlModifier, ""},
    {Qt::Key_End, Qt::ShiftModifier, ""},    {Qt::Key_Left, Qt::NoModifier, ""},
};

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void pressKey(QWidget &widget, const Key &key)
{
    QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, QString::fromLatin1(key.text));
    QApplication::sendEvent(&widget, &press);
}

// One key and the paint after it; not inlined, so that callgrind can count it alone.
Q_NEVER_INLINE void handleKey(QWidget &widget, const Key &key, QImage &image)
{
    pressKey(widget, key);
    widget.render(&image);
}

void printKeys(const char *name, std::vector<double> keys)
{
    std::sort(keys.begin(), keys.end());
    std::printf("%s_key_median_ms %.2f goal %.0f\n%s_key_worst_ms %.2f goal %.0f\n", name,
                keys[keys.size() / 2], kGoalMs, name, keys.back(), kGoalMs);
}

// Sets the line, then presses the keys three times over; holdCopy says whether a copy of the text
// is taken before each key and held while the key is handled. The line is let go once set: the
// edit holds it alone.
template <typename Edit> void measure(const char *name, Edit &edit, QString line, bool holdCopy)
{
    QImage image(edit.size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    edit.setText(line);
    line.clear();
    edit.render(&image);
    std::printf("%s_set_and_paint_ms %.1f\n", name, milliseconds(timer));

    std::vector<double> keys;
    for (int round = 0; round < 3; ++round) {
        for (const Key &key : kKeys) {
            const QString held = holdCopy ? edit.text() : QString();
            timer.restart();
            handleKey(edit, key, image);
            keys.push_back(milliseconds(timer));
        }
    }
    printKeys(name, keys);

    // What the settings keeper is handed when it saves: the whole text after a key changed it,
    // let go before the next key as the keeper lets it go once its save has a copy of its own.
    std::vector<double> copies;
    for (int round = 0; round < 6; ++round) {
        pressKey(edit, kKeys[round % 2 == 0 ? 1 : 2]);
        timer.restart();
        QString whole = edit.text();
        copies.push_back(milliseconds(timer));
    }
    std::sort(copies.begin(), copies.end());
    std::printf("%s_whole_text_ms %.2f (median)\n", name, copies[copies.size() / 2]);
}

void ignoreAccessibilityEvent(QAccessibleEvent *) {}

// The same keys' edits of the text alone, and the caret moves between them.
using ModelEdit = void (*)(EditableLine &line);
const ModelEdit kModelEdits[] = {
    [](EditableLine &line) { line.moveCursor(line.size(), false); },
    [](EditableLine &line) { line.insert(QStringLiteral("a"), EditableLine::EditKind::Typing); },
    [](EditableLine &line) { line.backspace(); },
    [](EditableLine &line) { line.moveCursor(line.previousWord(line.cursor()), false); },
    [](EditableLine &line) { line.moveCursor(0, false); },
    [](EditableLine &line) { line.moveCursor(line.nextCharacter(0), false); },
    [](EditableLine &line) { line.insert(QStringLiteral("b"), EditableLine::EditKind::Typing); },
    [](EditableLine &line) { line.undo(); },
    [](EditableLine &line) { line.moveCursor(line.size(), true); },
    [](EditableLine &line) { line.moveCursor(line.selectionStart(), false); },
};

// One edit and what is told of it; not inlined, so that callgrind can count it alone.
Q_NEVER_INLINE void editAndTell(ModelEdit edit, EditableLine &line, NoteEditAnnouncer &announcer,
                                NoteEdit &target)
{
    edit(line);
    announcer.tell(&target, line);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    const bool withLineEdit = arguments.contains(QStringLiteral("--with-qlineedit"));
    const auto wanted = [&arguments](const char *situation) {
        return arguments.filter(QRegularExpression(QStringLiteral("^[a-z]+$"))).isEmpty() ||
               arguments.contains(QLatin1String(situation));
    };
    QString line = tenMegabyteLine();
    if (wanted("note")) {
        NoteEdit note;
        showAsTheNote(note);
        measure("note", note, std::exchange(line, QString()), false);
        line = note.text();
    }
    if (wanted("held")) {
        NoteEdit note;
        showAsTheNote(note);
        measure("held", note, line, true);
    }
    if (wanted("accessible")) {
        // Qt's bridge to the desktop's tools needs their bus: the model's edits are told to a
        // listener of the bench's own, as the edit tells them after each key.
        NoteEdit note;
        EditableLine model;
        model.setText(std::exchange(line, QString()));
        NoteEditAnnouncer announcer(ignoreAccessibilityEvent);
        announcer.tell(&note, model); // the tool starts listening
        std::vector<double> keys;
        QElapsedTimer timer;
        for (int round = 0; round < 3; ++round) {
            for (const ModelEdit &edit : kModelEdits) {
                timer.start();
                editAndTell(edit, model, announcer, note);
                keys.push_back(milliseconds(timer));
            }
        }
        printKeys("accessible", keys);
        line = model.text();
    }
    if (withLineEdit) { // seconds a key: only on request
        QLineEdit lineEdit;
        lineEdit.setMaxLength(std::numeric_limits<int>::max());
        lineEdit.setFont(QFont(QStringLiteral("BIZ UDPGothic")));
        lineEdit.resize(200, 25);
        lineEdit.show();
        measure("qlineedit", lineEdit, line, false);
    }
    return 0;
}
