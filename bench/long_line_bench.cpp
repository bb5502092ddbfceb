// SPDX-License-Identifier: MIT
// The note's edit with a pasted line of 10 MB: how long setting the text, painting and a series
// of ordinary keys take. Prints the median and the worst, in milliseconds, of each key's handling
// together with the paint that follows it, and the same for a plain QLineEdit for comparison.
#include "TenMegabyteLine.h"
#include "noteedit/NoteEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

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

void paint(QWidget &widget, QImage &image)
{
    widget.render(&image);
}

template <typename Edit> void measure(const char *name, Edit &edit, const QString &line)
{
    QImage image(edit.size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    edit.setText(line);
    paint(edit, image);
    const double set = milliseconds(timer);

    std::vector<double> keys;
    for (int round = 0; round < 3; ++round) {
        for (const Key &key : kKeys) {
            QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers,
                            QString::fromLatin1(key.text));
            timer.restart();
            QApplication::sendEvent(&edit, &press);
            paint(edit, image);
            keys.push_back(milliseconds(timer));
        }
    }
    std::sort(keys.begin(), keys.end());
    std::printf("%s_set_and_paint_ms %.1f\n%s_key_median_ms %.2f\n%s_key_worst_ms %.2f\n", name,
                set, name, keys[keys.size() / 2], name, keys.back());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool withLineEdit = argc > 1 && std::strcmp(argv[1], "--with-qlineedit") == 0;
    const QString line = tenMegabyteLine();
    NoteEdit note;
    showAsTheNote(note);
    measure("note", note, line);

    if (withLineEdit) { // seconds a key: only on request
        QLineEdit lineEdit;
        lineEdit.setMaxLength(std::numeric_limits<int>::max());
        lineEdit.setFont(note.font());
        lineEdit.resize(200, 25);
        lineEdit.show();
        measure("qlineedit", lineEdit, line);
    }
    return 0;
}
