#pragma once

#include "shell.h"

#include <cstdint>
#include <random>

namespace quillbrook::platform {

/**
 * The desktop as Qt reaches it. Addresses and folders go to QDesktopServices, never through a command line;
 * yield runs the event queue once.
 *
 * Closing the main window calls abandon(): from then on every yield() throws Abandoned, so a run or a walk in
 * progress unwinds at its next yield.
 */
class QtShell final : public Shell {
public:
    bool openUrl(const QString& address) override;
    bool openFolder(const QString& folder) override;
    void yield() override;
    void randomize() override;
    double rnd() override;

    /// The main window has closed: the program's own work ends at the next yield().
    void abandon() { m_abandoned = true; }
    bool isAbandoned() const { return m_abandoned; }

    /// Restarts the random sequence from a known seed; randomize() seeds with the seconds since midnight.
    void seed(std::uint32_t value) { m_random.seed(value); }

private:
    bool m_abandoned = false;
    std::mt19937 m_random;
};

}  // namespace quillbrook::platform
