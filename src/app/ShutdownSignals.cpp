/*
 * Follows the self-pipe pattern: the signal handler only writes the signal number as one byte to a
 * non-blocking pipe. A QSocketNotifier on the read end then calls the stored callback from
 * whatever event loop is running.
 */
#include "app/ShutdownSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ShutdownSignals {

namespace {

int pipeFds[2] = {-1, -1};
std::function<void(int)> callback;

void handler(int signo)
{
    const unsigned char byte = static_cast<unsigned char>(signo);
    const int saved = errno;
    // write is async-signal-safe, and errno is restored for the interrupted code; when the pipe is
    // full, the byte is simply dropped.
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

void openPipe()
{
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char byte = 0;
        if (::read(pipeFds[0], &byte, 1) == 1 && callback)
            callback(byte);
    });
}

} // namespace

void install(std::function<void(int)> onSignal)
{
    if (pipeFds[0] < 0)
        openPipe();
    // A failed pipe2 leaves pipeFds[0] at -1, so no handlers are installed.
    if (pipeFds[0] < 0)
        return;
    if (onSignal)
        callback = std::move(onSignal);
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signo : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signo, &action, nullptr);
}

} // namespace ShutdownSignals
