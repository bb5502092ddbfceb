// SPDX-License-Identifier: MIT
#include "IniFile.h"

#include "FileExchange.h"
#include "FileIdentity.h"
#include "TextEncoding.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>

#include <new>

#ifndef Q_OS_WIN
#endif

namespace
{

// Nothing stands at the path, not even a link: there is nothing to lose. A link that loops or
// leads through something unreadable is there and counts as unreadable.
bool isMissing(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return false;
    if (!info.isSymLink())
        return true;
    const QFileInfo target(info.symLinkTarget());
    return !target.exists() && !target.isSymLink();
}

// Reads the whole file, at most kMaxBytes + 1 bytes, into one buffer of about its size.
std::optional<QByteArray> readCapped(QIODevice &file, qint64 expectedSize, QString *error)
{
    QByteArray bytes;
    bytes.resize(qsizetype(qMin(expectedSize, IniFile::kMaxBytes) + 1));
    qsizetype total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > IniFile::kMaxBytes)
                break;
            bytes.resize(qsizetype(qMin(qint64(total) * 2, IniFile::kMaxBytes + 1)));
        }
        const qint64 n = file.read(bytes.data() + total, bytes.size() - total);
        if (n < 0) {
            *error = file.errorString();
            return std::nullopt;
        }
        if (n == 0)
            break;
        total += qsizetype(n);
    }
    bytes.truncate(total);
    return bytes;
}

// Says nothing: the caller logs a reason when it is a new one, not at every attempt.
IniFile::Saved failed(IniFile::SaveError error, const QString &, const QString &why)
{
    return IniFile::Saved{error, why};
}

QString tooLarge()
{
    return QStringLiteral("larger than %1").arg(IniFile::maxSizeText());
}

// Opens a file of a new name beside `target` for writing: never one that exists already. It is
// made the user's alone from the start: one opened by another user in the moment before its mode
// is set would keep that handle, and read every word written after.
bool openNewFileBeside(const QString &target, QFile &file)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        file.setFileName(target + u'.' +
                         QString::number(QRandomGenerator::global()->generate(), 36));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFile::ReadOwner | QFile::WriteOwner))
            return true;
        if (!file.exists())
            return false;
    }
    return false;
}

} // namespace

namespace IniFile
{

QString maxSizeText()
{
    return QStringLiteral("%1 MiB").arg(kMaxBytes / (1024 * 1024));
}

namespace
{

// Which file stands at `path`, whatever name it had: a rename keeps it (a rename changes the
// metadata's time, which stamp() also holds).
QString identity(const QFileInfo &info)
{
    return QStringLiteral("%1 %2 %3")
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(fileIdentityOf(info.filePath()));
}

} // namespace

QString stamp(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    return identity(info) +
           QStringLiteral(" %1").arg(info.metadataChangeTime().toMSecsSinceEpoch());
}

QString linkTarget(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString resolved = info.canonicalFilePath(); // empty when the link dangles
    return resolved.isEmpty() ? info.symLinkTarget() : resolved;
}

// Writes over the file itself. Unlike QSaveFile's own fallback, which empties the file first, it
// puts the old content back when the new one cannot be written whole: on a full disk the old
// content still fits where it stood.
Saved writeInPlace(const QString &path, const QByteArray &bytes, const DeviceFilter &filter)
{
    QFile file(path);
    // Unbuffered: each write reports its own error, and nothing is left to flush after one failed.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return failed(SaveError::CannotCreate, path, file.errorString());
    QString why;
    const auto old = readCapped(file, file.size(), &why);
    if (!old)
        return failed(SaveError::WriteFailed, path, why);
    if (old->size() > kMaxBytes)
        return failed(SaveError::TooLarge, path, QStringLiteral("the file has grown too large"));
    const std::unique_ptr<QIODevice> filtered = filter ? filter(&file) : nullptr;
    QIODevice &device = filtered ? *filtered : file;
    const auto replaceWith = [&](const QByteArray &content) {
        return device.seek(0) && device.write(content) == content.size() &&
               file.resize(content.size());
    };
    if (replaceWith(bytes))
        return {};
    why = device.errorString();
    file.unsetError();
    if (!replaceWith(*old)) {
        return failed(SaveError::NotPutBack, path,
                      why + QStringLiteral("; putting the old content back: ") +
                          device.errorString());
    }
    return failed(SaveError::WriteFailed, path, why);
}

NewContent::NewContent(const QByteArray &bytes) : m_bytes(bytes), m_size(bytes.size()) {}

NewContent::NewContent(const IniDocument &document)
{
    if (const std::optional<qint64> size = document.piecewiseSize()) {
        m_document = &document;
        m_size = *size;
    } else {
        m_bytes = document.toBytes();
        m_size = m_bytes.size();
    }
}

bool NewContent::forEachPiece(const IniDocument::Pieces &take) const
{
    return m_document ? m_document->writePieces(take) : take(m_bytes);
}

bool NewContent::writeTo(QIODevice &device) const
{
    qint64 written = 0;
    try {
        const bool whole = forEachPiece([&device, &written](QByteArrayView piece) {
            if (device.write(piece.data(), piece.size()) != piece.size())
                return false;
            written += piece.size();
            return true;
        });
        // What the size said, which the limit was checked against.
        return whole && written == m_size;
    } catch (const std::bad_alloc &) {
        return false; // a UTF-16 file's slice could not be made: the old file stays
    }
}

namespace
{

// Whether the rest of `file` holds exactly `content`, read a slice at a time; nothing when a
// read fails.
std::optional<bool> holdsExactly(QIODevice &file, const NewContent &content)
{
    constexpr qsizetype kSlice = 1024 * 1024;
    try {
        QByteArray slice(qMin<qint64>(kSlice, content.size()), Qt::Uninitialized);
        bool failed = false;
        const bool same = content.forEachPiece([&](QByteArrayView piece) {
            while (!piece.isEmpty()) {
                const qint64 n = file.read(slice.data(), qMin(slice.size(), piece.size()));
                failed = n < 0;
                if (n <= 0 || QByteArrayView(slice.constData(), n) != piece.first(qsizetype(n)))
                    return false;
                piece = piece.sliced(qsizetype(n));
            }
            return true;
        });
        if (failed)
            return std::nullopt;
        if (!same)
            return false;
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
    char more = 0;
    const qint64 n = file.read(&more, 1);
    if (n < 0)
        return std::nullopt;
    return n == 0;
}

// A file that starts with a UTF-16 byte-order mark, made UTF-8 as it is read, a slice at a time:
// its bytes and its text are never held whole at once (Japanese text takes half as much again in
// UTF-8). Its bytes are then read again, a slice at a time, to see that the text gives them back
// exactly. Nothing for any other file, for one whose text does not give back its bytes (a lone
// surrogate, an odd byte at its end), one that changed meanwhile or one that could not be read:
// those are read whole.
std::optional<IniDocument> readUtf16AsText(QIODevice &file, qint64 expectedSize)
{
    char start[2] = {};
    if (file.read(start, 2) != 2)
        return std::nullopt;
    const FileEncoding form = byteOrderMarkAtStart(QByteArrayView(start, 2));
    if (!isUtf16(form))
        return std::nullopt;
    Utf8OfUtf16 text(utf16Of(form), qsizetype(expectedSize));
    QByteArray slice(256 * 1024, Qt::Uninitialized);
    qint64 size = 2;
    for (;;) {
        const qint64 n = file.read(slice.data(), slice.size());
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        size += n;
        if (size > kMaxBytes)
            return std::nullopt;
        text.add(QByteArrayView(slice.constData(), qsizetype(n)));
    }
    slice = QByteArray();
    IniDocument document = IniDocument::fromUtf16Text(text.finish(), form, qsizetype(size));
    if (!file.seek(0))
        return std::nullopt;
    const std::optional<bool> same = holdsExactly(file, NewContent(document));
    if (!same || !*same)
        return std::nullopt;
    return document;
}

} // namespace

Loaded read(const QString &path)
{
    if (isMissing(path))
        return Loaded{IniDocument(), LoadError::None, QString()};
    // Says nothing, as a failed save does: the caller logs a new reason.
    const auto unread = [](LoadError error, const QString &why) {
        return Loaded{std::nullopt, error, why};
    };
    // Only a regular file is opened: a FIFO would block the start for ever and a device such as
    // /dev/zero would never end.
    const QFileInfo info(path);
    if (!info.isFile())
        return unread(LoadError::NotARegularFile, QStringLiteral("not a regular file"));
    if (info.size() > kMaxBytes)
        return unread(LoadError::TooLarge, tooLarge());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unread(LoadError::CannotOpen, file.errorString());
    if (file.isSequential())
        return unread(LoadError::NotARegularFile, QStringLiteral("not a regular file"));
    try {
        if (std::optional<IniDocument> document = readUtf16AsText(file, info.size()))
            return Loaded{std::move(*document), LoadError::None, QString()};
        // The size is found again from what was opened: the file may have grown since.
        QString why;
        if (!file.seek(0))
            return unread(LoadError::ReadFailed, file.errorString());
        auto bytes = readCapped(file, info.size(), &why);
        if (!bytes)
            return unread(LoadError::ReadFailed, why);
        if (bytes->size() > kMaxBytes)
            return unread(LoadError::TooLarge, tooLarge());
        // Handed over: the document lets a UTF-16 file's bytes go once it holds them as UTF-8.
        return Loaded{IniDocument::fromBytes(std::move(*bytes)), LoadError::None, QString()};
    } catch (const std::bad_alloc &) {
        // Unread, not empty: a save must not take the file for one without the user's values.
        return unread(LoadError::OutOfMemory, QStringLiteral("out of memory"));
    }
}

QByteArray NewContent::bytes() const
{
    return m_document ? m_document->toBytes() : m_bytes;
}

Saved save(const QString &path, const IniDocument &document, const DeviceFilter &filter)
{
    std::optional<NewContent> content;
    try {
        content.emplace(document);
    } catch (const std::bad_alloc &) {
        return failed(SaveError::WriteFailed, path, QStringLiteral("out of memory"));
    }
    ReplaceHooks hooks;
    hooks.filter = filter;
    return replace(path, *content, hooks).saved;
}

Saved saveBytes(const QString &path, const QByteArray &bytes, const DeviceFilter &filter)
{
    ReplaceHooks hooks;
    hooks.filter = filter;
    return replace(path, bytes, hooks).saved;
}

namespace
{

// Swaps what a rename handed back (at `handedBack`) into the place of the new file again, but
// only while the new file (`newFile`, its identity) still stands there: a program that wrote on
// top of it meanwhile, having read it, would lose that write to the put-back. Its write is newer
// than both and stays. The look and the swap are two steps, so what the swap takes out is looked
// at too, and swapped back in when it is not the new file after all.
bool putBack(const QString &target, const QString &handedBack, const QString &newFile)
{
    if (identity(QFileInfo(target)) != newFile)
        return false;
    if (exchangeFile(handedBack, target).outcome != FileExchanged::Outcome::Exchanged)
        return false;
    if (identity(QFileInfo(handedBack)) == newFile)
        return true;
    exchangeFile(handedBack, target);
    return false;
}

} // namespace

Replaced replace(const QString &path, const NewContent &content, const ReplaceHooks &hooks,
                 const std::optional<QString> &expectedStamp, const QByteArray *putBackUnless,
                 const Settling &settling, const NewContent *likelyPrevious)
{
    Replaced result;
    // A start would refuse to read it: the file stays as it is and the note keeps its memo.
    if (content.size() > kMaxBytes) {
        result.saved = failed(SaveError::TooLarge, path, tooLarge());
        return result;
    }
    // Replace the file a link points to, not the link itself; and never a device, a FIFO or a
    // folder, which renaming a file over would destroy.
    const QString target = linkTarget(path);
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && !targetInfo.isFile()) {
        result.saved =
            failed(SaveError::NotARegularFile, path, QStringLiteral("not a regular file"));
        return result;
    }

    // Not a QTemporaryFile: on Windows it keeps its handle after close(), and an open file
    // cannot be renamed there. Whatever stands at the new file's name at the end (the old file
    // handed back, or the new one after a failure) is removed then.
    QFile file;
    const bool created = openNewFileBeside(target, file);
    const auto removeLeftover = qScopeGuard([&file, created] {
        if (!created)
            return;
        file.close(); // Windows removes no open file
        QFile::remove(file.fileName());
    });
    if (!created) {
        // A folder that takes no new file (read-only, another user's) while the file itself can
        // be written: the only save possible is into the file itself. It is not atomic, but
        // refusing it would leave the note no way to close without losing what it holds.
        if (targetInfo.exists() && !QFileInfo(targetInfo.absolutePath()).isWritable()) {
            QByteArray bytes;
            try {
                bytes = content.bytes();
            } catch (const std::bad_alloc &) {
                result.saved =
                    failed(SaveError::WriteFailed, path, QStringLiteral("out of memory"));
                return result;
            }
            result.saved = writeInPlace(target, bytes, hooks.filter);
            return result;
        }
        result.saved = failed(SaveError::CannotCreate, path, file.errorString());
        return result;
    }
    // Made for the user alone (the file holds the user's words); one that stood there keeps its
    // own mode.
    makeFilePrivate(file, targetInfo);
    const std::unique_ptr<QIODevice> filtered = hooks.filter ? hooks.filter(&file) : nullptr;
    QIODevice &device = filtered ? *filtered : file;
    // Writes are buffered: a full disk, a quota or a file-size limit shows only at the flush, and
    // a rename after an unseen failure would put an empty file in the old one's place.
    if (!content.writeTo(device) || !file.flush() || file.error() != QFileDevice::NoError ||
        !flushToDisk(file)) {
        QString why =
            file.error() != QFileDevice::NoError ? file.errorString() : device.errorString();
        if (why.isEmpty())
            why = QStringLiteral("the data could not be flushed to the disk");
        result.saved = failed(SaveError::WriteFailed, path, why);
        return result;
    }
    const QString written = file.fileName();
    file.close();
    const QString newFile = identity(QFileInfo(written));
    // The write and the flush take a while on a large file: whatever landed meanwhile is read and
    // merged rather than swapped out.
    if (expectedStamp && stamp(target) != *expectedStamp) {
        result.changedMeanwhile = true;
        return result;
    }
    if (hooks.beforeReplace)
        hooks.beforeReplace();
    // Not swapped straight back when a write landed after the look: a program that read the
    // note's file in that moment would base its own on it. What is handed back is merged in.
    const FileExchanged exchanged = exchangeFile(written, target);
    switch (exchanged.outcome) {
    case FileExchanged::Outcome::Failed:
        result.saved = failed(SaveError::CommitFailed, path, exchanged.errorString);
        return result; // the new file is removed on the way out
    case FileExchanged::Outcome::Created:
        result.previousKnown = true;
        break;
    case FileExchanged::Outcome::Replaced:
        break;
    case FileExchanged::Outcome::Exchanged: {
        if (hooks.afterExchange)
            hooks.afterExchange();
        // `written` holds the old file now; it is removed on the way out, once read.
        const auto readPrevious = [&result, &written, likelyPrevious] {
            result.previous.reset();
            result.previousKnown = false;
            result.previousAsLikely = false;
            QFile previous(written);
            if (previous.open(QIODevice::ReadOnly) && previous.size() <= kMaxBytes) {
                if (likelyPrevious && previous.size() == likelyPrevious->size()) {
                    const std::optional<bool> same = holdsExactly(previous, *likelyPrevious);
                    if (!same)
                        return; // unknown
                    if (*same) {
                        if (const QByteArray *bytes = likelyPrevious->heldBytes())
                            result.previous = *bytes;
                        result.previousKnown = true;
                        result.previousAsLikely = true;
                        return;
                    }
                    if (!previous.seek(0))
                        return;
                }
                result.previous = previous.readAll();
                result.previousKnown = previous.error() == QFileDevice::NoError;
                if (!result.previousKnown)
                    result.previous.reset();
            }
            // Closed on return: Windows renames no open file.
        };
        QString seen = stamp(written); // taken before the read: a write after it shows
        readPrevious();
        const auto isShort = [&result, &settling] {
            return settling.holdMs > 0 && result.previous &&
                   result.previous->size() < qMax<qint64>(settling.shorterThan, 1);
        };
        for (int hold = 0; isShort(); ++hold) {
            if (hold == kSettlingHolds) {
                // Still being written: put back where its writer's next write lands in sight.
                result.putBack = putBack(target, written, newFile);
                break;
            }
            QThread::msleep(ulong(settling.holdMs));
            if (hooks.whileHeld)
                hooks.whileHeld();
            if (stamp(written) == seen)
                break; // it held still: that is what the other program wrote
            seen = stamp(written);
            readPrevious();
        }
        if (!result.putBack && putBackUnless && result.previous &&
            *result.previous != *putBackUnless)
            result.putBack = putBack(target, written, newFile);
        break;
    }
    }
    return result;
}

} // namespace IniFile
