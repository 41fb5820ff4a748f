#pragma once

#include "platform/dialogs.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "platform/window.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <deque>
#include <map>

namespace quillbrook::cli {

/// The file list in memory, with no selection.
class BatchFileList final : public platform::FileList {
public:
    void add(const QString& path) override { m_entries << path; }
    void remove(int position) override;
    void clear() override { m_entries.clear(); }
    int count() const override { return static_cast<int>(m_entries.size()); }
    QString item(int position) const override;
    int selectedPosition() const override { return 0; }

    const QStringList& entries() const { return m_entries; }

private:
    QStringList m_entries;
};

/// The main window without a window: the mode is fixed, progress goes to a terminal when one is given.
class BatchWindow final : public platform::MainWindow {
public:
    /// @param progress where the progress line is drawn, or nullptr for none.
    BatchWindow(bool oneSheet, std::FILE* progress) : m_oneSheet(oneSheet), m_progress(progress) {}

    platform::FileList& fileList() override { return m_list; }
    int mousePointer() const override { return m_pointer; }
    void setMousePointer(int pointer) override { m_pointer = pointer; }
    void setProgressValue(double value) override { m_value = value; }
    void setProgressText(const QString& text) override;
    bool option1Value() const override { return m_oneSheet; }

    BatchFileList& list() { return m_list; }

private:
    BatchFileList m_list;
    bool m_oneSheet;
    std::FILE* m_progress;
    int m_pointer = platform::MousePointer::Default;
    double m_value = 0;
};

/**
 * Dialogs for a run without a user: every message box becomes one line on the error stream (its line breaks
 * turned into spaces), a question is answered Yes, and prompts take the answers queued beforehand.
 */
class BatchDialogs final : public platform::Dialogs {
public:
    /// @param terminal whether a progress line may stand on the error stream, to be cleared first.
    BatchDialogs(std::FILE* errors, bool terminal) : m_errors(errors), m_terminal(terminal) {}

    platform::MessageAnswer messageBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& initialText) override;
    QStringList openFileNames(const QString& title, const QStringList& filters) override;
    QString browseForFolder(const QString& prompt, const QString& initialFolder) override;

    /// Answers for the next prompts and folder browsers, in order.
    void queueInput(const QString& answer) { m_inputs.push_back(answer); }
    void queueFolder(const QString& folder) { m_folders.push_back(folder); }

    /// How many error or notice boxes were shown (questions excluded).
    int reports() const { return m_reports; }

private:
    std::FILE* m_errors;
    bool m_terminal;
    std::deque<QString> m_inputs;
    std::deque<QString> m_folders;
    int m_reports = 0;
};

/// Writes text in the locale's encoding and flushes, so lines interleave in order with other output.
void PrintTo(std::FILE* stream, const QString& text);

/// Writes a path and a line end exactly as the file system names it (a name that is not UTF-8 keeps its
/// bytes), so that a script can use what is printed.
void PrintPathLineTo(std::FILE* stream, const QString& path);

/// The box text as one line: CR LF, CR and LF each become one space.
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
