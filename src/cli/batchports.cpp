#include "batchports.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "platform/stopsignals.h"

#include <QCoreApplication>

namespace quillbrook::cli {

namespace {

/// Carriage return and erase-line: the progress line is redrawn in place, and cleared before a diagnostic.
constexpr auto ClearLine = "\r\033[K";

/// What happened, without the subject's name in front when the text already starts with it.
QString WithoutSubject(const QString& subject, const QString& what) {
    const QString prefix = subject + QStringLiteral(": ");
    return !subject.isEmpty() && what.startsWith(prefix) ? what.mid(prefix.size()) : what;
}

}  // namespace

void PrintTo(std::FILE* stream, const QString& text) {
    // Paths in a message keep the bytes of a name that is not UTF-8, as they are printed in listings.
    const QByteArray bytes = base::EncodePath(text);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void PrintPathLineTo(std::FILE* stream, const QString& path) {
    const QByteArray bytes = base::EncodePath(path) + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

QString OneLine(const QString& text) {
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

QString DiagnosticLine(const QString& subject, const QString& what) {
    QString line = QString::fromLatin1(ProgramName) + QStringLiteral(": ");
    if (!subject.isEmpty()) {
        line += subject + QStringLiteral(": ");
    }
    return OneLine(line + WithoutSubject(subject, what));
}

QString FailureLine(const base::FailureEvent& event, bool verbose) {
    const QString subject = event.file.isEmpty() ? event.path : event.file;
    const QString what = !event.path.isEmpty() && event.path == subject ? event.reason : event.description;
    QString line = DiagnosticLine(subject, what);
    if (verbose) {
        line += QStringLiteral(" (") + event.location + QStringLiteral("at line ") +
                QString::number(event.line) + QLatin1Char(')');
    }
    return line;
}

void BatchWindow::setProgressText(const QString& text) {
    if (m_progress == nullptr) {
        return;
    }
    if (m_busy) {
        PrintTo(m_progress,
                QString::fromLatin1(ClearLine) + QStringLiteral("%1% %2").arg(qRound(m_value), 3).arg(text));
    } else {
        PrintTo(m_progress, QString::fromLatin1(ClearLine));
    }
}

void BatchReporter::report(const base::FailureEvent& event) {
    ++m_reports;
    const QString clear = m_terminal ? QString::fromLatin1(ClearLine) : QString();
    PrintTo(m_errors, clear + FailureLine(event, m_verbose) + QLatin1Char('\n'));
}

void BatchReporter::tell(const QString& subject, const QString& what) {
    ++m_reports;
    const QString clear = m_terminal ? QString::fromLatin1(ClearLine) : QString();
    PrintTo(m_errors, clear + DiagnosticLine(subject, what) + QLatin1Char('\n'));
}

platform::MessageAnswer BatchDialogs::messageBox(const QString& text, int style, const QString&) {
    if (style == platform::MessageStyle::YesNo) {
        return platform::MessageAnswer::Yes;
    }
    m_reporter.tell(QString(), text);
    return platform::MessageAnswer::Ok;
}

void BatchShell::yield() {
    QCoreApplication::processEvents();
    if (platform::ReceivedStopSignal() != 0) {
        throw base::Abandoned{};
    }
}

QString BatchSettings::getSetting(const QString& application, const QString& section, const QString& key,
                                  const QString& defaultValue) {
    const auto found = m_values.find(application + QLatin1Char('/') + section + QLatin1Char('/') + key);
    return found == m_values.end() ? defaultValue : found->second;
}

void BatchSettings::saveSetting(const QString& application, const QString& section, const QString& key,
                                const QString& value) {
    m_values[application + QLatin1Char('/') + section + QLatin1Char('/') + key] = value;
}

}  // namespace quillbrook::cli
