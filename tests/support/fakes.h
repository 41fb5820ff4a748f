#pragma once

#include "base/failurereport.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "platform/window.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace quillbrook::testing {

/// Settings in memory; records every write in order. failWrites makes saveSetting throw.
class FakeSettings final : public platform::SettingsStore {
public:
    QString getSetting(const QString& application, const QString& section, const QString& key,
                       const QString& defaultValue) override {
        const auto found = values.find({application, section, key});
        return found == values.end() ? defaultValue : found->second;
    }
    void saveSetting(const QString& application, const QString& section, const QString& key,
                     const QString& value) override;

    /// The value of one of the program's keys, or a null QString when absent.
    QString value(const char* key) const;
    void set(const char* key, const QString& value);

    std::map<std::tuple<QString, QString, QString>, QString> values;
    std::vector<std::pair<QString, QString>> writes;  ///< key, value
    bool failWrites = false;
};

/// A shell that opens nothing: it records addresses, counts yields and returns scripted random numbers.
class FakeShell final : public platform::Shell {
public:
    bool openUrl(const QString& address) override {
        openedUrls.push_back(address);
        return true;
    }
    bool openFolder(const QString& folder) override {
        openedFolders.push_back(folder);
        return true;
    }
    void yield() override {
        ++yields;
        if (onYield) {
            onYield();
        }
    }
    void randomize() override { ++randomizeCalls; }
    double rnd() override {
        if (randomValues.empty()) {
            return 0.5;
        }
        const double value = randomValues.front();
        randomValues.pop_front();
        return value;
    }

    std::vector<QString> openedUrls;
    std::vector<QString> openedFolders;
    int yields = 0;
    int randomizeCalls = 0;
    std::deque<double> randomValues;
    std::function<void()> onYield;
};

/// A file list in memory with a selection.
class FakeFileList final : public platform::FileList {
public:
    void add(const QString& path) override { entries.push_back(path); }
    void remove(int position) override;
    void clear() override {
        entries.clear();
        selected = 0;
    }
    int count() const override { return static_cast<int>(entries.size()); }
    QString item(int position) const override;
    int selectedPosition() const override { return selected; }

    QStringList entries;
    int selected = 0;
};

/// The main window as the commands see it, without widgets.
class FakeMainWindow final : public platform::MainWindow {
public:
    platform::FileList& fileList() override { return list; }
    bool isBusy() const override { return pointer == platform::MousePointer::Hourglass; }
    /// Records the pointer the window would show.
    void setBusy(bool busy) override {
        pointer = busy ? platform::MousePointer::Hourglass : platform::MousePointer::Default;
        pointerHistory.push_back(pointer);
    }
    void setProgressValue(double value) override { progressValues.push_back(value); }
    void setProgressText(const QString& text) override { progressTexts.push_back(text); }
    bool isOneSheetMode() const override { return oneSheetMode; }

    FakeFileList list;
    int pointer = platform::MousePointer::Default;
    std::vector<int> pointerHistory;
    std::vector<double> progressValues;
    std::vector<QString> progressTexts;
    bool oneSheetMode = true;
};

/// A reporting port that keeps every event, in order.
class RecordingReporter final : public base::FailureReporter {
public:
    void report(const base::FailureEvent& event) override { events.push_back(event); }

    std::vector<base::FailureEvent> events;
};

}  // namespace quillbrook::testing
