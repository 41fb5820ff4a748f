#pragma once

#include "platform/excel.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillbrook::testing {

class FakeExcel;

/// A block of cells: rows of texts.
using Cells = std::vector<QStringList>;

struct FakeSheet {
    QString name;
    Cells cells;
};

struct FakeWorkbook {
    std::vector<FakeSheet> sheets;
    int activeSheet = 0;
};

/// One instance: a list of workbooks holding text cells. Every call is logged in its owner as "n:call".
class FakeExcelApplication final : public platform::ExcelApplication {
public:
    FakeExcelApplication(FakeExcel& owner, int number) : m_owner(owner), m_number(number) {}

    QString defaultMember() const override { return QStringLiteral("Microsoft Excel"); }
    void setDisplayAlerts(bool on) override;
    void setVisible(bool on) override;
    void quit() override;
    void deleteSheet(int index) override;
    void openWorkbook(const QString& fileName, const platform::OpenOptions& options = {}) override;
    void addWorkbook() override;
    void saveActiveWorkbookAs(const QString& fileName) override;
    void addSheet() override;
    int sheetCount() const override;
    QString sheetName(int index) const override;
    void setActiveSheetName(const QString& name) override;
    void copyUsedRange() override;
    void paste() override;
    void selectRange(const QString& address) override;

    int number() const { return m_number; }
    bool hasQuit() const { return m_quit; }
    bool visible() const { return m_visible; }
    std::vector<FakeWorkbook> workbooks;
    int activeWorkbook = -1;

private:
    void log(const QString& call) const;
    FakeWorkbook& active();
    const FakeWorkbook& active() const;

    FakeExcel& m_owner;
    int m_number;
    bool m_quit = false;
    bool m_visible = false;
};

/**
 * Spreadsheet instances in memory for engine tests. Opening reads the file as the real component decodes it
 * (mark, else UTF-8 when valid, else Windows-1252) and splits plain comma-separated lines (no quoting).
 * onCall runs before every call with its log text and may throw to make that call fail.
 */
class FakeExcel final : public platform::ExcelAutomation {
public:
    std::shared_ptr<platform::ExcelApplication> create() override;
    std::shared_ptr<platform::ExcelApplication> attach() override;

    /// The instance made by the n-th create (from 1).
    FakeExcelApplication& instance(int number) { return *instances.at(static_cast<std::size_t>(number - 1)); }
    /// Names of the sheets of the active workbook of an instance.
    QStringList sheetNames(int number);
    /// Log entries without the instance number, in order ("create", "openWorkbook", ...).
    QStringList callNames() const;

    std::vector<std::shared_ptr<FakeExcelApplication>> instances;
    QStringList calls;  ///< "n:call" or "n:call argument"
    std::optional<Cells> clipboard;
    std::vector<platform::OpenOptions> openOptions;  ///< of each openWorkbook, in order
    std::function<void(const QString& call)> onCall;
};

/// The text a CSV file holds, decoded as the component does.
QString DecodeAsTheComponentDoes(const QByteArray& bytes);

}  // namespace quillbrook::testing
