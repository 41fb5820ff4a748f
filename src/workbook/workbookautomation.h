#pragma once

#include "windowservices.h"
#include "workbookapplication.h"

#include "platform/excel.h"

#include <memory>

namespace quillbrook::workbook {

/**
 * Creates and finds instances of the spreadsheet component ("Excel.Application").
 *
 * Typical use (the batch command, tests):
 *     WorkbookAutomation excel(Display::Headless);
 *     auto instance = excel.create();
 *     instance->openWorkbook(path);
 *     auto* found = static_cast<WorkbookApplication*>(excel.attach().get());
 *     found->activeWorkbook()->sheet(0).text(0, 0);
 */
class WorkbookAutomation final : public platform::ExcelAutomation {
public:
    explicit WorkbookAutomation(Display display = Display::Windows,
                                std::shared_ptr<WindowServices> services = nullptr);

    /// A new invisible instance, registered; it lives as long as someone holds it.
    std::shared_ptr<platform::ExcelApplication> create() override;
    /// The earliest registered instance that is alive and has not quit; throws Failure when none runs.
    std::shared_ptr<platform::ExcelApplication> attach() override;

private:
    Display m_display;
    std::shared_ptr<WindowServices> m_services;
    std::shared_ptr<InstanceRegistry> m_registry;
};

}  // namespace quillbrook::workbook
