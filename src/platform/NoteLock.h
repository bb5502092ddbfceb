// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// The lock that says a note runs on a settings file.
//
// The lock is a kernel lock on a file beside the settings file ("Pinlet.ini.lock"), so it follows
// the file however it is reached (a link, a bind mount, a folder name in any encoding, a shell
// with another runtime folder) and dies with its holder, also one killed in a PID namespace.
// Where the folder takes no new file, the lock lies in the user's private folder instead, named
// after the settings folder's device and inode. The holder writes into the lock file where its
// socket listens, or why it has none, so that a start from any environment finds it.

// The lock file of one settings file, open but not necessarily held.
class NoteLock
{
public:
    virtual ~NoteLock() = default;

    enum class Take {
        Taken, // this program holds the lock now, until it ends
        Held,  // another program of this user holds it: a note runs on this settings file
        Failed // the lock could not be tried: the error says why
    };
    virtual Take take(QString &error) = 0;
    // Whether another program holds the lock now (a note runs on the file).
    virtual bool heldElsewhere() = 0;
    // The file's identity, the same from every path that reaches it.
    virtual QByteArray identity() const = 0;
    // The id of the program that holds the lock, as this program sees it: what the system says
    // where it says it (Linux's list of locks, which also names a holder in another PID
    // namespace as this program sees it); else `published`, the id the holder wrote into the
    // file, where that is to be trusted (Windows, whose lock file only its user can write and
    // which has no PID namespaces). 0 where it cannot be told.
    virtual qint64 holderProgram(qint64 published) = 0;
    // The address the holder published for its channel; empty when nothing could be read.
    virtual QByteArray publishedAddress() = 0;
    // For the holder: publishes where its channel is. Fails quietly where the file is read-only:
    // a start then looks where the name alone leads it.
    virtual void publishAddress(const QByteArray &address) = 0;
    // For the holder, whenever a place it watches changes: the lock is taken again where a start
    // looks for it now, when the lock file has been deleted or replaced, or the settings file
    // linked elsewhere, since it was taken. Says what it found and did.
    struct Kept {
        enum class Outcome {
            InPlace,           // the lock stands where starts look for it
            TakenAgain,        // it was gone or replaced, and is held again where starts look
            Lost,              // it was gone, and cannot be had again where starts look (yet)
            TakenByAnotherNote // a note started meanwhile holds the lock starts find now
        };
        Outcome outcome = Outcome::InPlace;
        QString notice; // what was found and done; empty when in place
    };
    virtual Kept keepInPlace() = 0;
    // For the holder: the folders whose changes may leave the lock file away from where starts
    // look for it (the settings file's folder, and the one its link leads to). Empty where
    // nothing can move it.
    virtual QStringList placesToWatch() const = 0;
    // What opening the lock found and did that a start should say (a lock file that was not
    // trusted and was replaced or passed over); empty when nothing was out of the ordinary.
    virtual QString notice() const = 0;
};

// The lock of the note on `settingsPath`. `create`: for the note, which makes the lock file where
// needed (readable by the user alone), and replaces one it cannot trust: one of another user's,
// not a plain file, a link, unreadable, or held by another user's program. Without it (a
// command), a lock file that is not there, or not trusted, means that no note of this user holds
// it there, and nothing is returned with an empty error. Nothing and the reason where it cannot
// be opened.
std::unique_ptr<NoteLock> openNoteLock(const QString &settingsPath, bool create, QString &error);
