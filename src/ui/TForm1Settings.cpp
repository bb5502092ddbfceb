// The note's settings file: read once at the first show, written at every close and, in
// between, two seconds after the last change of what it keeps.
#include "TForm1.h"

#include "Forms.h"
#include "core/IniFile.h"
#include "core/NoteSettings.h"
#include "core/PinletError.h"
#include "core/ScreenFit.h"
#include "noteedit/NoteEdit.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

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

NoteSettings TForm1::currentSettings() const
{
    NoteSettings current;
    current.top = y();
    current.left = x();
    current.text = Edit1->text();
    current.width = width();
    current.colorF = note.colorF;
    current.colorM = note.colorM;
    current.height = note.fontHeight;
    return current;
}

bool TForm1::saveSettings(const NoteSettings &settings)
{
    // Everything else in the file is kept as it stands; the file is replaced whole or not at all.
    IniDocument document = IniFile::load(m_settingsPath);
    NoteSettingsFile::write(document, settings);
    if (!IniFile::save(m_settingsPath, document))
        return false;
    m_savedSettings = settings;
    emit settingsSaved();
    return true;
}

void TForm1::iniKaku()
{
    if (!saveSettings(currentSettings()))
        throw PinletError(
            QStringLiteral("%1 に書き込めません").arg(QDir::toNativeSeparators(m_settingsPath)));
}

void TForm1::noteMayHaveChanged()
{
    // Nothing is written before the first show has read the file and ended.
    if (!m_savedSettings)
        return;
    m_autosaveTimer->start(); // restarts the quiet period
}

void TForm1::autosave()
{
    const NoteSettings current = currentSettings();
    if (m_savedSettings == current)
        return;
    // A failing autosave says nothing: the close still reports it and keeps the note open.
    saveSettings(current);
}
