#pragma once

#include <QString>

namespace quillbrook::platform {

/// The desktop around the program: opening addresses and folders, the event-queue yield, the random source.
class Shell {
public:
    virtual ~Shell() = default;

    /// Hands an address (http, mailto, file) to the desktop; never runs a command line.
    /// @return whether the desktop accepted it; callers that ignore the outcome may drop it.
    virtual bool openUrl(const QString& address) = 0;

    /// Shows a local folder in the desktop's file manager.
    virtual bool openFolder(const QString& folder) = 0;

    /// Lets pending window events run once. Throws Abandoned once the main window has been closed.
    virtual void yield() = 0;

    /// Seeds the random source from the timer (seconds since midnight).
    virtual void randomize() = 0;

    /// The next number in [0, 1).
    virtual double rnd() = 0;
};

}  // namespace quillbrook::platform
