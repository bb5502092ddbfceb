// The note's settings file: read once at the first show, written at every close.
#include "TForm1.h"

#include "NoteEdit.h"
#include "Windows.h"
#include "core/IniFile.h"
#include "core/NoteSettings.h"
#include "core/PinletError.h"
#include "core/ScreenFit.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

namespace
{

// Pulls the note back onto the desktop when the place read from the file is off to the right
// or below.
void ensureOnScreen(QWidget &form)
{
    QList<QRect> workAreas;
    for (const QScreen *screen : QGuiApplication::screens())
        workAreas.append(screen->availableGeometry());
    const QRect note(form.x(), form.y(), form.width(), form.height());
    const QPoint place = keepOnScreen(note, workAreas);
    if (place != note.topLeft())
        form.move(place);
}

} // namespace

void TForm1::iniYomu()
{
    const NoteSettings stored = NoteSettingsFile::read(IniFile::load(m_settingsPath));
    move(x(), stored.top);
    move(stored.left, y());
    resize(stored.width, height());
    Edit1->resize(width(), Edit1->height());
    Edit1->setNoteText(stored.text);
    note.colorF = stored.colorF;
    note.colorM = stored.colorM;
    note.fontHeight = stored.height;
    ensureOnScreen(*this);
}

void TForm1::iniKaku()
{
    NoteSettings current;
    current.top = y();
    current.left = x();
    current.text = Edit1->text();
    current.width = width();
    current.colorF = note.colorF;
    current.colorM = note.colorM;
    current.height = note.fontHeight;

    // Everything else in the file is kept as it stands; the file is replaced whole or not at all.
    IniDocument document = IniFile::load(m_settingsPath);
    NoteSettingsFile::write(document, current);
    if (!IniFile::save(m_settingsPath, document))
        throw PinletError(
            QStringLiteral("%1 に書き込めません").arg(QDir::toNativeSeparators(m_settingsPath)));
}
