#pragma once

#include "scantree.h"
#include "scriptedfilesystem.h"

#include "platform/excel.h"
#include "platform/failure.h"
#include "platform/ports.h"
#include "support/fakedialogs.h"
#include "support/fakes.h"

namespace quillbrook::testing {

/// The folder commands never reach the spreadsheet; any call is a fault.
class NoExcel final : public platform::ExcelAutomation {
public:
    std::shared_ptr<platform::ExcelApplication> create() override { throw unexpected(); }
    std::shared_ptr<platform::ExcelApplication> attach() override { throw unexpected(); }

private:
    static platform::Failure unexpected() {
        return platform::Failure(platform::FailureNumber::CannotCreateObject,
                                 QStringLiteral("no spreadsheet"));
    }
};

/// A real temporary tree behind a scripted file-system object, with fakes for everything else.
struct ScanPorts {
    ScanTree tree;
    ScriptedFileSystem fileSystem;
    FakeMainWindow window;
    FakeDialogs dialogs;
    FakeSettings settings;
    FakeShell shell;
    NoExcel excel;
    platform::Ports ports{window, dialogs, settings, fileSystem, shell, excel};

    QStringList added() const { return window.list.entries; }
    QStringList paths(const QStringList& relatives) const {
        QStringList result;
        for (const QString& relative : relatives) {
            result << tree.path(relative);
        }
        return result;
    }
};

}  // namespace quillbrook::testing
