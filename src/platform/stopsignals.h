#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace quillbrook::platform {

/**
 * SIGINT, SIGTERM and SIGHUP (Ctrl+C, kill, a closed terminal, a desktop logout) end the program's work as
 * closing its window does. The handler only records the signal: the next yield then unwinds whatever runs,
 * which removes its temporary folder, and the program ends by the same signal. A second such signal ends the
 * process at once, for a run that no longer yields.
 *
 * Typical use (a program without an event loop of its own):
 *     CatchStopSignals();
 *     try { work(); } catch (const Abandoned&) {}
 *     EndIfStopSignalled();
 */
void CatchStopSignals();

/// The stop signal received since CatchStopSignals, or 0.
int ReceivedStopSignal() noexcept;

/// Ends the process by the stop signal received, its default action restored; returns when none came.
void EndIfStopSignalled();

/// Calls back in the event loop once a stop signal has come, for a program that may be idle in the loop.
/// CatchStopSignals must have run.
class StopSignalNotifier final {
public:
    explicit StopSignalNotifier(std::function<void(int signal)> onSignal);
    ~StopSignalNotifier();
    StopSignalNotifier(const StopSignalNotifier&) = delete;
    StopSignalNotifier& operator=(const StopSignalNotifier&) = delete;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace quillbrook::platform
