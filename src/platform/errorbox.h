#pragma once

#include "base/failure.h"
#include "base/failurereport.h"
#include "dialogs.h"

#include <QString>

#include <exception>
#include <utility>

namespace quillbrook::platform {

/// The address the error box asks users to write to.
inline constexpr auto SupportAddress = "support@quillbrook.org";

/// Where each trapping handler reports from; every text ends with one space.
namespace HandlerLocation {
QString Form_Load();
QString PushButton1_Click();
QString PushButton2_Click();
QString PushButton4_Click();
QString PushButton5_Click();
QString PushButton6_Click();
QString PushButton7_Click();
QString GetSubDirectories2016();
/// A handler of Form1 that traps nothing (list events, option clicks, drops), named by its handler name.
QString Untrapped(const QString& handlerName);
}  // namespace HandlerLocation

/// The error box's text: description, CR LF, location, "at line ", label, CR CR, the support request.
QString ErrorBoxText(const QString& description, const QString& location, int line);

/// The title every error box carries.
QString ErrorBoxTitle();

/// Shows the "Application Error" box (exclamation, OK) and returns when it is dismissed.
void ReportHandlerError(Dialogs& dialogs, const QString& location, const QString& description, int line);

/// The exception being handled as an event of location and line (no file set).
base::FailureEvent CurrentFailureEvent(const QString& location, int line);

/// The window's reporting port: every failure becomes the error box, exactly as ReportHandlerError shows it.
class ErrorBoxReporter final : public base::FailureReporter {
public:
    explicit ErrorBoxReporter(Dialogs& dialogs) : m_dialogs(dialogs) {}
    void report(const base::FailureEvent& event) override;

private:
    Dialogs& m_dialogs;
};

/**
 * Trap and resume for one run of a trapping handler. Each action runs under its line label; a failure inside
 * it abandons the rest of that action, is reported with the label through the reporter the trap is given
 * (the window's handlers give an ErrorBoxReporter), and the handler goes on with its next action. A failed
 * test counts as passed, so the action it guards runs. Abandoned is never caught.
 *
 * Typical use:
 *     ErrorBoxReporter errorBox(dialogs);
 *     Trap trap(errorBox, HandlerLocation::PushButton5_Click());
 *     trap.step(100, [&] { dialogs.messageBox(HelpText(), MessageStyle::OkOnly, ApplicationTitle()); });
 *     if (trap.test(102, [&] { return window.isBusy(); })) { ... }
 */
class Trap final {
public:
    /// The reporter must outlive the trap.
    Trap(base::FailureReporter& reporter, QString location)
        : m_reporter(reporter), m_location(std::move(location)) {}
    Trap(const Trap&) = delete;
    Trap& operator=(const Trap&) = delete;

    /// The file that failures from now on concern (empty: none).
    void setFile(const QString& path) { m_file = path; }

    /// Runs one action; returns false when it failed (and was reported).
    template <typename Action>
    bool step(int line, Action&& action) {
        try {
            std::forward<Action>(action)();
            return true;
        } catch (const std::exception&) {
            report(line);
        }
        return false;
    }

    /// Evaluates a condition; a failed evaluation is reported and counts as true.
    template <typename Condition>
    bool test(int line, Condition&& condition) {
        try {
            return static_cast<bool>(std::forward<Condition>(condition)());
        } catch (const std::exception&) {
            report(line);
        }
        return true;
    }

    /// How many failures this handler has reported.
    int failures() const { return m_failures; }

private:
    void report(int line);

    base::FailureReporter& m_reporter;
    QString m_location;
    QString m_file;
    int m_failures = 0;
};

/**
 * Runs a handler that traps nothing. A failure ends the handler and is reported through the error box,
 * naming the handler with line 0. Returns false when the handler failed.
 */
template <typename Handler>
bool RunUntrapped(Dialogs& dialogs, const QString& handlerName, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception&) {
        ReportHandlerError(dialogs, HandlerLocation::Untrapped(handlerName),
                           base::CurrentFailureDescription(), 0);
    }
    return false;
}

}  // namespace quillbrook::platform
