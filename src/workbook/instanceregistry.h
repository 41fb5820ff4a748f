#pragma once

#include <memory>
#include <vector>

namespace quillbrook::workbook {

class WorkbookApplication;

/**
 * The instances of one WorkbookAutomation in the order they were created. It refers to them weakly, so an
 * instance nobody holds is gone; it holds only the shown instances of Display::Headless, which no window
 * keeps.
 */
class InstanceRegistry final {
public:
    void add(const std::shared_ptr<WorkbookApplication>& instance);
    /// The earliest instance that is alive and has not quit, or nullptr.
    std::shared_ptr<WorkbookApplication> earliestRunning();
    void keep(std::shared_ptr<WorkbookApplication> instance);
    void release(const WorkbookApplication* instance);

private:
    std::vector<std::weak_ptr<WorkbookApplication>> m_instances;
    std::vector<std::shared_ptr<WorkbookApplication>> m_kept;
};

}  // namespace quillbrook::workbook
