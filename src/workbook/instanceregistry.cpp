/*
 * Tracks the instances in creation order through weak pointers, and holds strong references only
 * to those passed to keep, until release drops them.
 */
#include "instanceregistry.h"

#include <algorithm>

namespace quillbrook::workbook {

void InstanceRegistry::add(const std::shared_ptr<RegisteredInstance>& instance) {
    // Expired entries are pruned on each add, so the list does not grow with dead instances while
    // the order of the live ones stays the same.
    std::erase_if(m_instances, [](const auto& weak) { return weak.expired(); });
    m_instances.push_back(instance);
}

std::shared_ptr<RegisteredInstance> InstanceRegistry::earliestRunning() {
    for (const auto& weak : m_instances) {
        if (auto instance = weak.lock(); instance && !instance->hasQuit()) {
            return instance;
        }
    }
    return nullptr;
}

void InstanceRegistry::keep(std::shared_ptr<RegisteredInstance> instance) {
    // Duplicates are ignored, so a single release drops the only strong reference the registry
    // holds.
    if (std::find(m_kept.begin(), m_kept.end(), instance) == m_kept.end()) {
        m_kept.push_back(std::move(instance));
    }
}

void InstanceRegistry::release(const RegisteredInstance* instance) {
    // Moved out first: dropping the last reference destroys the instance, which must not happen while the
    // vector is being changed.
    std::vector<std::shared_ptr<RegisteredInstance>> released;
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (it->get() == instance) {
            released.push_back(std::move(*it));
            it = m_kept.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace quillbrook::workbook
