#pragma once

#include "base/failure.h"
#include "platform/excel.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace quillbrook::testing {

/// The failure a missing spreadsheet gives.
inline base::Failure NoSpreadsheetFailure() {
    return base::Failure(base::FailureNumber::CannotCreateObject,
                         QStringLiteral("ActiveX component can't create object"));
}

/// For commands that never reach the spreadsheet: any call is a fault and fails.
class NoExcel final : public platform::ExcelAutomation {
public:
    std::shared_ptr<platform::ExcelApplication> create() override { throw NoSpreadsheetFailure(); }
    std::shared_ptr<platform::ExcelApplication> attach() override { throw NoSpreadsheetFailure(); }
};

/// An instance that accepts every call and does nothing; it answers a default member and lists sheet names.
class InertInstance final : public platform::ExcelApplication {
public:
    explicit InertInstance(QString member = QStringLiteral("Microsoft Excel"), QStringList sheets = {})
        : m_member(std::move(member)), m_sheets(std::move(sheets)) {}
    QString defaultMember() const override { return m_member; }
    void setDisplayAlerts(bool) override {}
    void setVisible(bool) override {}
    void quit() override {}
    void deleteSheet(int) override {}
    void openWorkbook(const QString&, const platform::OpenOptions& = {}) override {}
    void addWorkbook() override {}
    void saveActiveWorkbookAs(const QString&) override {}
    void addSheet() override {}
    int sheetCount() const override { return static_cast<int>(m_sheets.size()); }
    QString sheetName(int index) const override { return m_sheets.at(index - 1); }
    void setActiveSheetName(const QString&) override {}
    void copyUsedRange() override {}
    void paste() override {}
    void selectRange(const QString&) override {}

private:
    QString m_member;
    QStringList m_sheets;
};

}  // namespace quillbrook::testing
