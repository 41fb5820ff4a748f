#pragma once

#include <memory>
#include <vector>

namespace quillbrook::workbook {

/// What the registry asks of an instance.
class RegisteredInstance {
public:
    virtual bool hasQuit() const = 0;

protected:
    ~RegisteredInstance() = default;
};

/**
 * The instances of one WorkbookAutomation in the order they were created. It refers to them weakly, so an
 * instance nobody holds is gone; it holds only the shown instances without windows, which nothing else
 * keeps.
 */
class InstanceRegistry final {
public:
    void add(const std::shared_ptr<RegisteredInstance>& instance);
    /// The earliest instance that is alive and has not quit, or nullptr.
    std::shared_ptr<RegisteredInstance> earliestRunning();
    void keep(std::shared_ptr<RegisteredInstance> instance);
    void release(const RegisteredInstance* instance);

private:
    std::vector<std::weak_ptr<RegisteredInstance>> m_instances;
    std::vector<std::shared_ptr<RegisteredInstance>> m_kept;
};

}  // namespace quillbrook::workbook
