// SPDX-License-Identifier: MIT
#include "ProgramMessages.h"

#include <QString>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{
// What a run writes of its messages at most.
constexpr qint64 kMaxMessages = 1 << 20;

// Qt hands its message handler nothing but the message, so the one handler finds the object that
// main owns here: set while that object lives.
std::atomic<ProgramMessages *> installed{nullptr};
} // namespace

ProgramMessages::ProgramMessages()
{
    installed.store(this);
    m_previous = qInstallMessageHandler(handle);
}

ProgramMessages::~ProgramMessages()
{
    qInstallMessageHandler(m_previous);
    installed.store(nullptr);
}

void ProgramMessages::endOnFatal(std::optional<int> exitCode)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_fatalExitCode = exitCode;
}

void ProgramMessages::handle(QtMsgType type, const QMessageLogContext &context,
                             const QString &message)
{
    if (ProgramMessages *messages = installed.load())
        messages->take(type, context, message);
}

void ProgramMessages::take(QtMsgType type, const QMessageLogContext &context,
                           const QString &message)
{
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        if (type == QtFatalMsg && m_fatalExitCode) {
            std::fputs(QStringLiteral("Pinlet: the note cannot start: %1\n")
                           .arg(message)
                           .toLocal8Bit()
                           .constData(),
                       stderr);
            std::fflush(stderr);
            std::_Exit(*m_fatalExitCode);
        }
        if (m_written > kMaxMessages && type != QtFatalMsg)
            return;
        m_written += message.size() + 1;
        if (m_written > kMaxMessages && type != QtFatalMsg) {
            m_previous(QtWarningMsg, context,
                       QStringLiteral("Pinlet: further warnings of this run are left out"));
            return;
        }
    }
    m_previous(type, context, message);
}
