#pragma once

#include "base/failure.h"
#include "platform/excel.h"
#include "platform/filesystem.h"
#include "platform/ports.h"
#include "support/fakedialogs.h"
#include "support/fakes.h"
#include "support/stubexcel.h"

#include <memory>

namespace quillbrook::testing {

/// Creates instances that do nothing, or fails every creation when canCreate is false.
class StubExcelAutomation final : public platform::ExcelAutomation {
public:
    std::shared_ptr<platform::ExcelApplication> create() override {
        ++createCalls;
        if (!canCreate) {
            throw NoSpreadsheetFailure();
        }
        return std::make_shared<InertInstance>();
    }
    std::shared_ptr<platform::ExcelApplication> attach() override { throw NoSpreadsheetFailure(); }

    bool canCreate = true;
    int createCalls = 0;
};

/// Fakes for every port but the window and the file system, bundled with the window a test provides.
struct TestPorts {
    explicit TestPorts(platform::MainWindow& window)
        : ports{window, dialogs, settings, *fileSystem, shell, excel} {}

    FakeDialogs dialogs;
    FakeSettings settings;
    std::unique_ptr<platform::FileSystemObject> fileSystem = platform::CreateFileSystemObject();
    FakeShell shell;
    StubExcelAutomation excel;
    platform::Ports ports;
};

}  // namespace quillbrook::testing

#include <ostream>

/// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
