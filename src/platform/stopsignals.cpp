#include "stopsignals.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace quillbrook::platform {

namespace {

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_received = 0;
// Written by the handler so that an event loop waiting in poll() wakes up.
int g_wakeRead = -1;
int g_wakeWrite = -1;

extern "C" void RecordStopSignal(int signal) {
    const int savedErrno = errno;
    if (g_received == 0) {
        g_received = signal;
    }
    if (g_wakeWrite >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(g_wakeWrite, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

void CatchStopSignals() {
    if (g_wakeWrite < 0) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
            g_wakeRead = ends[0];
            g_wakeWrite = ends[1];
        }
    }
    struct sigaction action {};
    action.sa_handler = RecordStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes go on; the second signal of a kind takes its default action.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : StopSignals) {
        // A signal ignored from the start (nohup, a background job) stays ignored, as the caller asked.
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal, &action, nullptr);
    }
}

int ReceivedStopSignal() noexcept {
    return g_received;
}

void EndIfStopSignalled() {
    const int signal = g_received;
    if (signal == 0) {
        return;
    }
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    // Not reached while the default action ends the process; kept so the work never goes on regardless.
    std::_Exit(128 + signal);
}

StopSignalNotifier::StopSignalNotifier(std::function<void(int signal)> onSignal) {
    if (g_wakeRead < 0) {
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_wakeRead, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [onSignal = std::move(onSignal)] {
                         char bytes[16];
                         while (::read(g_wakeRead, bytes, sizeof bytes) > 0) {
                         }
                         if (g_received != 0) {
                             onSignal(g_received);
                         }
                     });
}

StopSignalNotifier::~StopSignalNotifier() = default;

}  // namespace quillbrook::platform
