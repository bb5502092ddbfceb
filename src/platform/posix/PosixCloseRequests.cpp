// SPDX-License-Identifier: MIT
#include "../CloseRequests.h"

#include "../SystemError.h"

#include <QLoggingCategory>
#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcCloseRequests, "pinlet.close")

namespace
{

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here: the event loop reads the byte and does the rest.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

void watchCloseRequests(QObject *owner, std::function<void()> closeNote)
{
    if (signalPipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
            qCWarning(lcCloseRequests,
                      "SIGTERM, SIGHUP, SIGINT and SIGQUIT end the note without saving: %s",
                      qPrintable(systemError(errno)));
            return;
        }
        ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
        ::fcntl(signalPipe[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(signalPipe[1], F_SETFD, FD_CLOEXEC);
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner,
                     [closeNote = std::move(closeNote)] {
                         char byte;
                         [[maybe_unused]] const auto n = ::read(signalPipe[0], &byte, 1);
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
