/*
 * Creates spreadsheet instances and finds running ones through one registry that belongs to this
 * automation object.
 */
#include "workbookautomation.h"

#include "base/failure.h"

namespace quillbrook::workbook {

WorkbookAutomation::WorkbookAutomation(std::shared_ptr<WindowFactory> windows)
    : m_windows(std::move(windows)), m_registry(std::make_shared<InstanceRegistry>()) {}

// The instance is registered before it is returned, so attach() can find it for as long as someone
// keeps it alive.
std::shared_ptr<platform::ExcelApplication> WorkbookAutomation::create() {
    auto instance = std::make_shared<WorkbookApplication>(m_registry, m_windows);
    m_registry->add(instance);
    return instance;
}

std::shared_ptr<platform::ExcelApplication> WorkbookAutomation::attach() {
    // Only this automation's own instances are registered.
    if (auto instance = std::dynamic_pointer_cast<WorkbookApplication>(m_registry->earliestRunning())) {
        return instance;
    }
    throw base::Failure(base::FailureNumber::CannotCreateObject,
                        QStringLiteral("No spreadsheet instance is running."));
}

}  // namespace quillbrook::workbook
