#pragma once

#include "import/importrun.h"

#include <QString>

#include <functional>
#include <vector>

namespace quillbrook::testing {

/// Records what a run tells its watcher and counts its yields; onYield runs at each yield.
class RecordingProgress final : public import::ImportProgress {
public:
    void setValue(double value) override { values.push_back(value); }
    void setText(const QString& text) override { texts.push_back(text); }
    void yield() override {
        ++yields;
        if (onYield) {
            onYield();
        }
    }

    std::vector<double> values;
    std::vector<QString> texts;
    int yields = 0;
    std::function<void()> onYield;
};

}  // namespace quillbrook::testing
