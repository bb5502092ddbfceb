// The note's settings file: read once at the first show, written at every close and, in
// between, at most two seconds after the first unsaved change of what it keeps.
#include "TForm1.h"

#include "ErrorBox.h"
#include "Forms.h"
#include "TForm2.h"
#include "core/IniFile.h"
#include "core/NoteSettings.h"
#include "core/PinletError.h"
#include "noteedit/NoteEdit.h"
#include "platform/PlatformChoice.h"
#include "platform/SettingsLocation.h"
#include "ui/widgets/TrackBar.h"

#include <QDir>
#include <QTimer>

void TForm1::setSettingsPath(const QString &path, const QString &shownAs)
{
    m_settingsPath = path;
    m_settingsShownAs = shownAs.isEmpty() ? path : shownAs;
}

QString TForm1::shownSettingsPath() const
{
    return QDir::toNativeSeparators(m_settingsShownAs);
}

void TForm1::iniYomu()
{
    const std::optional<IniDocument> document = IniFile::load(m_settingsPath);
    m_settingsUnread = !document;
    m_settingsRead = true;
    const NoteSettings stored = NoteSettingsFile::read(document.value_or(IniDocument()));
    m_storedPlace = QPoint(stored.left, stored.top);
    move(x(), stored.top);
    move(stored.left, y());
    // A width outside the slider's range would leave the note unmapped (0 or less) or place it
    // wrongly (32768 or more); the slider's own rule brings it into range.
    resize(int(Form2->TrackBar1->range().normalise(stored.width)), height());
    Edit1->resize(width(), Edit1->height());
    Edit1->setNoteText(stored.text);
    note.colorF = stored.colorF;
    note.colorM = stored.colorM;
    note.fontHeight = stored.height;
    ensureOnScreen();
    // The note goes on with the defaults; the file keeps what it holds (see saveSettings).
    if (m_settingsUnread)
        showErrorBox(QStringLiteral("%1 を読み込めません").arg(shownSettingsPath()));
}

NoteSettings TForm1::currentSettings() const
{
    NoteSettings current;
    current.top = y();
    current.left = x();
    // Where the platform does not say where the window is (Wayland), what x() and y() hold is
    // only what the program asked for: the place the file holds is kept.
    if (!windowPlacesKnown()) {
        current.top = m_storedPlace.y();
        current.left = m_storedPlace.x();
    } else if (m_keptPlace && m_keptPlace->shownAt == pos()) {
        // Where the note was put only because no display showed its place, the place stays the
        // user's.
        current.left = m_keptPlace->users.x();
        current.top = m_keptPlace->users.y();
    }
    current.text = Edit1->text();
    current.width = width();
    current.colorF = note.colorF;
    current.colorM = note.colorM;
    current.height = note.fontHeight;
    return current;
}

bool TForm1::saveSettings(const NoteSettings &settings)
{
    // Closed before the first show read the file: the note holds nothing of the user's yet, and
    // writing its defaults would overwrite the stored memo.
    if (!m_settingsRead)
        return true;
    // Everything else in the file is kept as it stands; the file is replaced whole or not at all.
    // A file that cannot be read is never written over: what it holds would be lost.
    std::optional<IniDocument> document = IniFile::load(m_settingsPath);
    if (!document)
        return false;
    // The start could not read the file, and it can be read now (the user mended it): as long as
    // the note holds only the defaults it started with, the file keeps its own values for the
    // next start.
    if (m_settingsUnread && m_savedSettings == settings && !document->lines().isEmpty())
        return true;
    NoteSettingsFile::write(*document, settings);
    // Pinlet's folder in the user's configuration folder is made at the first save.
    if (!makeSettingsFolder(m_settingsPath) || !IniFile::save(m_settingsPath, *document))
        return false;
    m_settingsUnread = false;
    m_savedSettings = settings;
    emit settingsSaved();
    return true;
}

void TForm1::iniKaku()
{
    if (!saveSettings(currentSettings()))
        throw PinletError(QStringLiteral("%1 に書き込めません").arg(shownSettingsPath()));
}

void TForm1::noteMayHaveChanged()
{
    // Nothing is written before the first show has read the file and ended.
    if (!m_savedSettings)
        return;
    // Counted from the first unsaved change, not the last: steady typing is saved every two
    // seconds too, and a crash loses at most those two seconds.
    if (!m_autosaveTimer->isActive())
        m_autosaveTimer->start();
}

void TForm1::saveIfChanged()
{
    const NoteSettings current = currentSettings();
    if (m_savedSettings == current)
        return;
    // A failing save says nothing here: the close still reports it and keeps the note open.
    saveSettings(current);
}
