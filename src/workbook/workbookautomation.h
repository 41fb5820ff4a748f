#pragma once

#include "instanceregistry.h"
#include "windowfactory.h"
#include "workbookapplication.h"

#include "platform/excel.h"

#include <memory>

namespace quillbrook::workbook {

/**
 * Creates and finds instances of the spreadsheet component ("Excel.Application").
 *
 * Typical use (the batch command, tests: instances without windows):
 *     WorkbookAutomation excel;
 *     auto instance = excel.create();
 *     instance->openWorkbook(path);
 *     auto* found = static_cast<WorkbookApplication*>(excel.attach().get());
 *     found->activeWorkbook()->sheet(0).text(0, 0);
 * The window's program passes the factory of workbook windows (WorkbookWindows in workbookwindow.h).
 */
class WorkbookAutomation final : public platform::ExcelAutomation {
public:
    /// @param windows makes the windows of shown workbooks, or nullptr for instances that show nothing.
    explicit WorkbookAutomation(std::shared_ptr<WindowFactory> windows = nullptr);

    /// A new invisible instance, registered; it lives as long as someone holds it.
    std::shared_ptr<platform::ExcelApplication> create() override;
    /// The earliest registered instance that is alive and has not quit; throws Failure when none runs.
    std::shared_ptr<platform::ExcelApplication> attach() override;

private:
    std::shared_ptr<WindowFactory> m_windows;
    std::shared_ptr<InstanceRegistry> m_registry;
};

}  // namespace quillbrook::workbook
