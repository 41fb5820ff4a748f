#include "workbookautomation.h"

#include "instanceregistry.h"

#include "base/failure.h"

namespace quillbrook::workbook {

WorkbookAutomation::WorkbookAutomation(Display display, std::shared_ptr<WindowServices> services)
    : m_display(display), m_services(std::move(services)), m_registry(std::make_shared<InstanceRegistry>()) {}

std::shared_ptr<platform::ExcelApplication> WorkbookAutomation::create() {
    if (m_display == Display::Windows && m_services == nullptr) {
        m_services = QtWindowServices();
    }
    auto instance = std::make_shared<WorkbookApplication>(m_display, m_registry, m_services);
    m_registry->add(instance);
    return instance;
}

std::shared_ptr<platform::ExcelApplication> WorkbookAutomation::attach() {
    if (auto instance = m_registry->earliestRunning()) {
        return instance;
    }
    throw base::Failure(base::FailureNumber::CannotCreateObject,
                        QStringLiteral("No spreadsheet instance is running."));
}

}  // namespace quillbrook::workbook
