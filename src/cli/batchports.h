#pragma once

#include "base/failurereport.h"
#include "platform/dialogs.h"
#include "platform/filelistmodel.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "platform/window.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <map>

namespace quillbrook::cli {

/// The name every diagnostic starts with.
inline constexpr auto ProgramName = "quillbrook-import";

/// The main window without a window: the mode is fixed, progress goes to a terminal when one is given.
class BatchWindow final : public platform::MainWindow {
public:
    /// @param progress where the progress line is drawn, or nullptr for none.
    BatchWindow(bool oneSheet, std::FILE* progress) : m_oneSheet(oneSheet), m_progress(progress) {}

    platform::FileList& fileList() override { return m_list; }
    bool isBusy() const override { return m_busy; }
    void setBusy(bool busy) override { m_busy = busy; }
    void setProgressValue(double value) override { m_value = value; }
    void setProgressText(const QString& text) override;
    bool isOneSheetMode() const override { return m_oneSheet; }

    platform::FileListModel& list() { return m_list; }

private:
    platform::FileListModel m_list;
    bool m_oneSheet;
    std::FILE* m_progress;
    bool m_busy = false;
    double m_value = 0;
};

/**
 * The batch command's reporting port: each failure is one line "quillbrook-import: FILE: what happened" on
 * the error stream (with --verbose followed by the handler and its line label), every line break of the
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
    std::FILE* m_errors;
    bool m_verbose;
    bool m_terminal;
    int m_reports = 0;
};

/// The line for one failure, without its line end.
QString FailureLine(const base::FailureEvent& event, bool verbose);

/// "quillbrook-import: " and, when subject is given, "SUBJECT: ", then what, as one line.
QString DiagnosticLine(const QString& subject, const QString& what);

/**
 * Dialogs for a run without a user: a question is answered Yes, prompts and browsers are answered with
 * nothing, and any other box becomes one line on the error stream through the reporter.
 */
class BatchDialogs final : public platform::Dialogs {
public:
    explicit BatchDialogs(BatchReporter& reporter) : m_reporter(reporter) {}

    platform::MessageAnswer messageBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString&, const QString&, const QString&) override { return QString(); }
    QStringList openFileNames(const QString&, const QStringList&) override { return {}; }
    QString browseForFolder(const QString&, const QString&) override { return QString(); }

private:
    BatchReporter& m_reporter;
};

/// Writes text as UTF-8 (a path's bytes that are not UTF-8 as they are) and flushes, so lines interleave in
/// order with other output.
void PrintTo(std::FILE* stream, const QString& text);

/// Writes a path and a line end exactly as the file system names it (a name that is not UTF-8 keeps its
/// bytes), so that a script can use what is printed.
void PrintPathLineTo(std::FILE* stream, const QString& path);

/// The text as one line: CR LF, CR and LF each become one space.
QString OneLine(const QString& text);

/// Nothing to open and no window to repaint; the random source is fixed.
class BatchShell final : public platform::Shell {
public:
    bool openUrl(const QString&) override { return false; }
    bool openFolder(const QString&) override { return false; }
    void yield() override;
    void randomize() override {}
    double rnd() override { return 0.5; }
};

/// Settings for one process only: the batch command never reads or changes the user's stored settings.
class BatchSettings final : public platform::SettingsStore {
public:
    QString getSetting(const QString& application, const QString& section, const QString& key,
                       const QString& defaultValue) override;
    void saveSetting(const QString& application, const QString& section, const QString& key,
                     const QString& value) override;

private:
    std::map<QString, QString> m_values;
};

}  // namespace quillbrook::cli
