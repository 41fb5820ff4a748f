#pragma once

#include "base/failurereport.h"
#include "import/importrun.h"
#include "platform/shell.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace quillbrook::cli {

/// The name every diagnostic starts with.
inline constexpr auto ProgramName = "quillbrook-import";

/// Where the batch command's failures say they happened: its own steps, as --verbose names them.
namespace BatchStep {
/// Collecting the files of the folders given.
QString Collect();
/// Importing the files.
QString Import();
}  // namespace BatchStep

/**
 * The batch command's reporting port: each failure is one line "quillbrook-import: FILE: what happened" on
 * the error stream (with --verbose followed by the step and its line label), every line break of the
 * platform's text turned into a space.
 */
class BatchReporter final : public base::FailureReporter {
public:
    /// @param terminal whether a progress line may stand on the error stream, to be cleared first.
    BatchReporter(std::FILE* errors, bool verbose, bool terminal)
        : m_errors(errors), m_verbose(verbose), m_terminal(terminal) {}

    void report(const base::FailureEvent& event) override;
    /// One line about subject (a file, or empty for none) that no failure of the engine stands behind.
    void tell(const QString& subject, const QString& what);

    /// How many lines were written.
    int reports() const { return m_reports; }

private:
    void print(const QString& line);

    std::FILE* m_errors;
    bool m_verbose;
    bool m_terminal;
    int m_reports = 0;
};

/// The line for one failure, without its line end.
QString FailureLine(const base::FailureEvent& event, bool verbose);

/// "quillbrook-import: " and, when subject is given, "SUBJECT: ", then what, as one line.
QString DiagnosticLine(const QString& subject, const QString& what);

/// Writes text as UTF-8 (a path's bytes that are not UTF-8 as they are) and flushes, so lines interleave in
/// order with other output.
void PrintTo(std::FILE* stream, const QString& text);

/// Writes a path and a line end exactly as the file system names it (a name that is not UTF-8 keeps its
/// bytes), so that a script can use what is printed.
void PrintPathLineTo(std::FILE* stream, const QString& path);

/// The text as one line: CR LF, CR and LF each become one space.
QString OneLine(const QString& text);

/// Draws text as the status line of a terminal, in place of the one before (nothing when terminal is null).
void DrawStatusLine(std::FILE* terminal, const QString& text);

/// Clears the status line of a terminal (nothing when terminal is null).
void ClearStatusLine(std::FILE* terminal);

/// Lets pending events run; throws base::Abandoned once a stop signal has come.
void BatchYield();

/// The import's progress as a status line on a terminal ("  50% Processing: a.csv"), or nowhere.
class BatchProgress final : public import::ImportProgress {
public:
    /// @param terminal where the status line is drawn, or nullptr for none.
    explicit BatchProgress(std::FILE* terminal) : m_terminal(terminal) {}

    void setValue(double value) override { m_value = value; }
    void setText(const QString& text) override;
    void yield() override { BatchYield(); }

private:
    std::FILE* m_terminal;
    double m_value = 0;
};

/// What the folder walk yields to: nothing to open and no window to repaint; the random source is fixed.
class BatchShell final : public platform::Shell {
public:
    bool openUrl(const QString&) override { return false; }
    bool openFolder(const QString&) override { return false; }
    void yield() override { BatchYield(); }
    void randomize() override {}
    double rnd() override { return 0.5; }
};

}  // namespace quillbrook::cli
