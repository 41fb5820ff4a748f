/*
 * Writes the batch command's output: diagnostics as single lines, paths with their raw bytes, and
 * a terminal status line redrawn in place. BatchReporter counts each line it writes and, when a
 * status line may be showing, clears it before writing. BatchProgress and BatchShell both yield
 * through BatchYield, which turns a received stop signal into base::Abandoned.
 */
#include "batchports.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "platform/stopsignals.h"

#include <QCoreApplication>

namespace quillbrook::cli {

namespace {

/// Carriage return and erase-line: the progress line is redrawn in place, and cleared before a diagnostic.
constexpr auto ClearLine = "\r\033[K";

}  // namespace

namespace BatchStep {
QString Collect() {
    // Ends in a space because FailureLine appends "at line" straight after an event's location.
    return QStringLiteral("in quillbrook-import.CollectFiles ");
}
QString Import() {
    return QStringLiteral("in quillbrook-import.ImportFiles ");
}
}  // namespace BatchStep

void PrintTo(std::FILE* stream, const QString& text) {
    // Paths in a message keep the bytes of a name that is not UTF-8, as they are printed in listings.
    const QByteArray bytes = base::EncodePath(text);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    // Flushing after each write keeps this stream in order with writes to the other stream.
    std::fflush(stream);
}

void PrintPathLineTo(std::FILE* stream, const QString& path) {
    const QByteArray bytes = base::EncodePath(path) + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

QString OneLine(const QString& text) {
    QString line = text;
    // CR LF is replaced first so that the pair becomes one space, not two.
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
    return OneLine(line + what);
}

QString FailureLine(const base::FailureEvent& event, bool verbose) {
    // The file names the line when it is set, otherwise the path. When the path itself is the
    // subject, only the reason follows. For example, an empty file with path "a.csv" gives
    // "quillbrook-import: a.csv: " followed by the reason.
    const QString subject = event.file.isEmpty() ? event.path : event.file;
    const QString what = !event.path.isEmpty() && event.path == subject ? event.reason : event.description;
    QString line = DiagnosticLine(subject, what);
    if (verbose) {
        line += QStringLiteral(" (") + event.location + QStringLiteral("at line ") +
                QString::number(event.line) + QLatin1Char(')');
    }
    return line;
}

void DrawStatusLine(std::FILE* terminal, const QString& text) {
    if (terminal != nullptr) {
        PrintTo(terminal, QString::fromLatin1(ClearLine) + text);
    }
}

void ClearStatusLine(std::FILE* terminal) {
    DrawStatusLine(terminal, QString());
}

void BatchYield() {
    QCoreApplication::processEvents();
    // Checked after events run, so a signal caught while they ran stops the run at this yield.
    if (platform::ReceivedStopSignal() != 0) {
        throw base::Abandoned{};
    }
}

void BatchProgress::setText(const QString& text) {
    // The percentage is rounded and right-aligned to three places, so 50.4 shows as " 50% " before
    // the text.
    DrawStatusLine(m_terminal, QStringLiteral("%1% %2").arg(qRound(m_value), 3).arg(text));
}

void BatchReporter::report(const base::FailureEvent& event) {
    print(FailureLine(event, m_verbose));
}

void BatchReporter::tell(const QString& subject, const QString& what) {
    print(DiagnosticLine(subject, what));
}

void BatchReporter::print(const QString& line) {
    ++m_reports;
    // Without a terminal there is no status line to erase, so no escape bytes get into a
    // redirected error stream.
    const QString clear = m_terminal ? QString::fromLatin1(ClearLine) : QString();
    PrintTo(m_errors, clear + line + QLatin1Char('\n'));
}

}  // namespace quillbrook::cli
