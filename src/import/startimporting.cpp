/*
 * Runs the "Start Importing" command. It does nothing while a run is in progress. With an empty
 * list it shows the notice and stops, and it also stops when WarnExcelOpen answers true. Otherwise
 * it sets the busy pointer, reads the mode and table options from the window, and hands a copy of
 * the listed files to RunImport along with a progress adapter over the window's bar. Each window
 * step runs under the Trap, so a failing step shows the error box and the handler carries on.
 */
#include "startimporting.h"

#include "import/excelhelpers.h"
#include "import/importrun.h"
#include "platform/apptitle.h"
#include "platform/errorbox.h"
#include "platform/settings.h"

namespace quillbrook::import {

namespace {

/// The run's progress on the window's bar; the divisor follows the list, which may grow while the run yields.
class WindowProgress final : public ImportProgress {
public:
    WindowProgress(platform::MainWindow& window, platform::Shell& shell) : m_window(window), m_shell(shell) {}

    void setValue(double value) override { m_window.setProgressValue(value); }
    void setText(const QString& text) override { m_window.setProgressText(text); }
    void yield() override { m_shell.yield(); }
    // The argument is ignored and the list is counted on every call, so files added while the run
    // yields raise the divisor.
    int fileCount(int) const override { return m_window.fileList().count(); }

private:
    platform::MainWindow& m_window;
    platform::Shell& m_shell;
};

// FileList positions count from 1 and item() throws outside 1..count(), hence the 1-based loop.
QStringList ListedFiles(platform::FileList& list) {
    QStringList files;
    for (int position = 1; position <= list.count(); ++position) {
        files << list.item(position);
    }
    return files;
}

}  // namespace

QString NoFilesAddedText() {
    return QStringLiteral("No files added.");
}

QString ProgressBarRestText() {
    return QStringLiteral("Progress Bar");
}

void PushButton2_Click(platform::Ports& ports) {
    using namespace ImportLine;
    if (IsImportRunning()) {
        return;
    }
    auto& window = ports.window;
    platform::ErrorBoxReporter errorBox(ports.dialogs);
    const QString location = platform::HandlerLocation::PushButton2_Click();
    platform::Trap trap(errorBox, location);
    // A failed count counts as true, so the handler takes the empty-list path and returns without
    // importing.
    if (trap.test(EmptyListTest, [&] { return !(window.fileList().count() > 0); })) {
        trap.step(NoFilesAddedBox, [&] {
            ports.dialogs.messageBox(NoFilesAddedText(), platform::MessageStyle::OkOnly,
                                     platform::ApplicationTitle());
        });
        return;
    }
    // Returning here, before the busy pointer is set, leaves nothing to restore.
    if (trap.test(RunningInstanceTest, [&] { return WarnExcelOpen(ports.excel, ports.dialogs); })) {
        return;
    }
    trap.step(Hourglass, [&] { window.setBusy(true); });
    ImportOptions options;
    // A failure reading the mode counts as true, so the run falls back to OneSheet.
    options.mode = trap.test(ModeTest, [&] { return window.isOneSheetMode(); }) ? ImportMode::OneSheet
                                                                                : ImportMode::SeparateSheets;
    const platform::TableOptions table = window.tableOptions();
    options.headerOnce = table.headerOnce;
    options.sourceColumn = table.sourceColumn;
    // An archive's members are chosen as the folder command chooses files: by the extension it last took.
    options.memberExtension =
        platform::GetSetting(ports.settings, platform::SettingKey::Extension, options.memberExtension);
    WindowProgress progress(window, ports.shell);
    // The run reports through the same error box and location as this handler.
    RunImport(ListedFiles(window.fileList()), options,
              ImportParts{ports.fileSystem, ports.excel, progress, errorBox, location});
    // These are reached after RunImport returns. Each is its own step, so one failing does not
    // skip the other two.
    trap.step(DefaultPointer, [&] { window.setBusy(false); });
    trap.step(ProgressZero, [&] { window.setProgressValue(0); });
    trap.step(ProgressRest, [&] { window.setProgressText(ProgressBarRestText()); });
}

}  // namespace quillbrook::import
