/*
 * Builds the error box's text and the handlers' location labels. It turns the exception being
 * handled into a FailureEvent and implements Trap's reporting. Trap::report counts the failure,
 * captures the current exception, adds the trap's file and passes the event to its reporter, which
 * for ErrorBoxReporter shows the "Application Error" box.
 */
#include "errorbox.h"

#include "apptitle.h"

namespace quillbrook::platform {

namespace {
// The trailing space lets ErrorBoxText append "at line " directly after the location.
QString form1Location(const char* handler) {
    return QStringLiteral("in Pindrel2021/08/31.Form1.") + QString::fromLatin1(handler) + QLatin1Char(' ');
}
}  // namespace

namespace HandlerLocation {
QString Form_Load() {
    return form1Location("Form_Load");
}
QString PushButton1_Click() {
    return form1Location("PushButton1_Click");
}
QString PushButton2_Click() {
    return form1Location("PushButton2_Click");
}
QString PushButton4_Click() {
    return form1Location("PushButton4_Click");
}
QString PushButton5_Click() {
    return form1Location("PushButton5_Click");
}
QString PushButton6_Click() {
    return form1Location("PushButton6_Click");
}
QString PushButton7_Click() {
    return form1Location("PushButton7_Click");
}
QString GetSubDirectories2016() {
    return QStringLiteral("in Corvane2021/08/31.AddFolder.GetSubDirectories2016 ");
}
QString Untrapped(const QString& handlerName) {
    return QStringLiteral("in Pindrel2021/08/31.Form1.") + handlerName + QLatin1Char(' ');
}
}  // namespace HandlerLocation

QString ErrorBoxText(const QString& description, const QString& location, int line) {
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") +
           QString::number(line) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") +
           QString::fromLatin1(SupportAddress);
}

QString ErrorBoxTitle() {
    return QStringLiteral("Application Error");
}

void ReportHandlerError(Dialogs& dialogs, const QString& location, const QString& description, int line) {
    dialogs.messageBox(ErrorBoxText(description, location, line), MessageStyle::Exclamation, ErrorBoxTitle());
}

// Must run inside a catch handler, because the bare throw rethrows the exception being handled. A
// base::Failure supplies the number, description, path and reason. Any other std::exception gets
// CurrentFailureDescription() as both description and reason, and the number keeps its default.
base::FailureEvent CurrentFailureEvent(const QString& location, int line) {
    base::FailureEvent event;
    event.location = location;
    event.line = line;
    try {
        throw;
    } catch (const base::Failure& failure) {
        event.number = failure.number();
        event.description = failure.description();
        event.path = failure.path();
        event.reason = failure.reason();
    } catch (const std::exception&) {
        event.description = base::CurrentFailureDescription();
        event.reason = event.description;
    }
    return event;
}

void ErrorBoxReporter::report(const base::FailureEvent& event) {
    ReportHandlerError(m_dialogs, event.location, event.description, event.line);
}

// Called only from Trap's catch blocks, so an exception is current when CurrentFailureEvent
// rethrows it.
void Trap::report(int line) {
    ++m_failures;
    base::FailureEvent event = CurrentFailureEvent(m_location, line);
    event.file = m_file;
    m_reporter.report(event);
}

}  // namespace quillbrook::platform
