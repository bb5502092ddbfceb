// SPDX-License-Identifier: MIT
#pragma once

#include "IniDocument.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

// Reading and writing the settings file on disk.
namespace IniFile
{

// Far above any real note, small enough that a file that never ends is not read for ever. A save
// never writes more than this either, so that what the note writes it can read back.
inline constexpr qint64 kMaxBytes = 64 * 1024 * 1024;
// The limit as messages say it ("64 MiB").
QString maxSizeText();

enum class LoadError {
    None,
    NotARegularFile, // a FIFO, a device, a folder
    TooLarge,        // past kMaxBytes
    CannotOpen,      // not readable
    ReadFailed,
    OutOfMemory,
};

struct Loaded {
    std::optional<IniDocument> document;
    LoadError error = LoadError::None;
    QString errorString; // what went wrong, in words, for messages and warnings
};

// The file's document. A missing file reads as an empty one. A file that is there but cannot be
// read gives no document and the reason: it must not be written over, or what it holds would be
// lost.
Loaded read(const QString &path);
// The same, for callers that need only the document.
inline std::optional<IniDocument> load(const QString &path)
{
    return read(path).document;
}

enum class SaveError {
    None,
    TooLarge,        // the file would be larger than a start reads: nothing written
    NotARegularFile, // a folder, a device or a FIFO stands there: nothing written
    CannotCreate,    // neither a new file beside it nor the file itself can be written
    WriteFailed,     // a write or the flush failed (a full disk, a quota): the old file is whole
    CommitFailed,    // the new file could not replace the old one: the old file is whole
    NotPutBack,      // written in place, failed, and the old content could not be put back
};

struct Saved {
    SaveError error = SaveError::None;
    QString errorString;
    explicit operator bool() const { return error == SaveError::None; }
};

// Stands between a save and the file it writes; tests put a device that fails there.
using DeviceFilter = std::function<std::unique_ptr<QIODevice>(QIODevice *file)>;

// What a save writes: bytes made already, or a document written a piece at a time (see
// IniDocument::writePieces()), so that a file of many megabytes is not held whole a second time.
// A document is held by reference: it must outlive the save.
class NewContent
{
public:
    NewContent(const QByteArray &bytes); // bytes made already: where bytes are taken, as before
    // Makes the bytes whole at once where the document cannot hand them out in pieces.
    explicit NewContent(const IniDocument &document);

    qint64 size() const { return m_size; }
    // Hands it to `take` a piece at a time, in order, and stops at the first piece it refuses;
    // says whether it took them all.
    bool forEachPiece(const IniDocument::Pieces &take) const;
    // Writes it all to `device`, each write checked.
    bool writeTo(QIODevice &device) const;
    // The bytes where they are held already; nothing for a document.
    const QByteArray *heldBytes() const { return m_document ? nullptr : &m_bytes; }
    // The bytes made whole, for a save that needs them at once (over the file itself).
    QByteArray bytes() const;

private:
    QByteArray m_bytes;
    const IniDocument *m_document = nullptr; // written a piece at a time when set
    qint64 m_size = 0;
};

// Writes the document whole or not at all: the new content goes to a temporary file beside the
// real one (behind a symbolic link, the link's target), every write and the flush are checked,
// and only then is it renamed over the old file. In a folder that takes no new file, the file is
// written in place instead, and put back as it was when that fails. Only a regular file is ever
// replaced. On failure the old file is left as it was (unless the result says NotPutBack).
Saved save(const QString &path, const IniDocument &document, const DeviceFilter &filter = {});
Saved saveBytes(const QString &path, const QByteArray &bytes, const DeviceFilter &filter = {});

// A save that also says what its rename replaced (see FileExchange.h), so that a write another
// program made after the caller's last read is not lost unseen.
struct Replaced {
    Saved saved;
    // What stood at the path the moment the new file took its place: nothing when no file
    // stood there, unknown when the system could not hand it back.
    std::optional<QByteArray> previous;
    bool previousKnown = false;
    // The file's stamp was no longer `expectedStamp` once the new file was written: nothing was
    // replaced (saved says no error), and the caller reads and merges again.
    bool changedMeanwhile = false;
    // What the rename handed back was not `putBackUnless`, or was still being written (see
    // Settling), and was put back in its place: the new file stands nowhere.
    bool putBack = false;
    // What the rename handed back held exactly `likelyPrevious`: compared, not read, `previous`
    // holds it only where likelyPrevious held its bytes already.
    bool previousAsLikely = false;
};
// What tests put between a save and the disk.
struct ReplaceHooks {
    DeviceFilter filter = {};                 // a device that fails, in front of the new file
    std::function<void()> beforeReplace = {}; // after the last look: a write of another program
    std::function<void()> afterExchange = {}; // after the rename: a write on top of the new file
    std::function<void()> whileHeld =
        {}; // while a file caught short is held: the rest of its write
};
// A file another program writes in place (truncating it, then writing) is empty or short for a
// moment, and its write goes on into that same file after the rename has handed it back: one
// handed back empty or shorter than `shorterThan` bytes is read again after `holdMs`, until it
// holds still (a few times at most); one still short and changing after that is put back in its
// place (putBack), so that the rest of its write lands where it is seen. No hold by default.
struct Settling {
    qint64 shorterThan = 0;
    int holdMs = 0;
};
// expectedStamp, when given, is the stamp (see stamp()) of the file as the caller read it; it is
// looked at last, right before the rename. putBackUnless, when given, is what the caller expects
// the rename to hand back: anything else is swapped back in place rather than dropped unmerged,
// unless a write of another program already stands on top of the new file. That write is newer
// than both and stays; what was handed back is then left to the caller to merge, as without
// putBackUnless. likelyPrevious, when given, is what the caller expects the rename to hand back
// (what it read or wrote last): a file that holds exactly that is compared a slice at a time and
// not read into a second copy of a file of many megabytes (previousAsLikely).
Replaced replace(const QString &path, const NewContent &content, const ReplaceHooks &hooks = {},
                 const std::optional<QString> &expectedStamp = std::nullopt,
                 const QByteArray *putBackUnless = nullptr, const Settling &settling = {},
                 const NewContent *likelyPrevious = nullptr);

// The save of a folder that takes no new file: over the file itself, the old content put back
// when the new one cannot be written whole.
Saved writeInPlace(const QString &path, const QByteArray &bytes, const DeviceFilter &filter = {});

// What a path stands for once symbolic links are followed: the file a save writes.
QString linkTarget(const QString &path);

// What tells one version of the file from another without reading it (empty when it is missing).
QString stamp(const QString &path);

// How often a file caught short is read again before it is taken as it stands.
inline constexpr int kSettlingHolds = 5;

} // namespace IniFile
