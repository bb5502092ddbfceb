// SPDX-License-Identifier: MIT
#include "../CloseRequests.h"

#include "../SystemError.h"

#include <QLoggingCategory>
#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcCloseRequests, "pinlet.close")

namespace
{

// A signal handler is handed nothing but the signal, and may do only async-signal-safe work: it
// writes one byte into this socket, which the event loop reads. Set once, before any handler is
// installed, and never changed.
std::atomic<int> signalWriteEnd{-1};

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here: the event loop reads the byte and does the rest.
    [[maybe_unused]] const auto written = ::write(signalWriteEnd.load(), &byte, 1);
}

} // namespace

void watchCloseRequests(QObject *owner, std::function<void()> closeNote)
{
    if (signalWriteEnd.load() >= 0) {
        qCWarning(lcCloseRequests, "the close signals are watched already");
        return;
    }
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
        qCWarning(lcCloseRequests,
                  "SIGTERM, SIGHUP, SIGINT and SIGQUIT end the note without saving: %s",
                  qPrintable(systemError(errno)));
        return;
    }
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    signalWriteEnd.store(ends[1]);
    const int readEnd = ends[0];
    auto *notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner,
                     [readEnd, closeNote = std::move(closeNote)] {
                         char byte;
                         [[maybe_unused]] const auto n = ::read(readEnd, &byte, 1);
                         closeNote();
                     });

    struct sigaction action {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // SIGQUIT too: the keyboard's other way to end a program from its terminal saves as well.
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
        sigaction(sig, &action, nullptr);
}
