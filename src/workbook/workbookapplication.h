#pragma once

#include "csv/sheetlimits.h"
#include "instanceregistry.h"
#include "windowfactory.h"
#include "workbook.h"

#include "platform/excel.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <vector>

namespace quillbrook::workbook {

/**
 * One instance of the spreadsheet component, as ExcelAutomation hands it out.
 *
 * Visible shows a window per workbook when a WindowFactory is given; without one the instance shows nothing
 * (the batch command, tests) and never touches a window library.
 *
 * Lifetime: an invisible instance lives as long as someone holds it. Once shown it belongs to the user: its
 * windows hold it until they are closed, or, without windows, its registry does until it quits or the
 * registry goes. Calls on an instance that has quit (except restoring DisplayAlerts), or that
 * need a workbook when there is none, throw Failure.
 */
class WorkbookApplication final : public platform::ExcelApplication,
                                  public RegisteredInstance,
                                  public std::enable_shared_from_this<WorkbookApplication> {
public:
    /// @param windows makes the windows of shown workbooks, or nullptr for none.
    WorkbookApplication(std::weak_ptr<InstanceRegistry> registry, std::shared_ptr<WindowFactory> windows);
    ~WorkbookApplication() override;
    WorkbookApplication(const WorkbookApplication&) = delete;
    WorkbookApplication& operator=(const WorkbookApplication&) = delete;

    QString defaultMember() const override;
    void setDisplayAlerts(bool on) override;
    void setVisible(bool on) override;
    void quit() override;

    void openWorkbook(const QString& fileName, const platform::OpenOptions& options = {}) override;
    void addWorkbook() override;
    void saveActiveWorkbookAs(const QString& fileName) override;
    void saveActiveWorkbookWithProgress(const QString& fileName,
                                        const platform::SaveProgress& progress) override;
    void saveActiveSheetRows(const QString& fileName, const platform::SaveProgress& progress) override;

    void addSheet() override;
    void deleteSheet(int index) override;
    int sheetCount() const override;
    QString sheetName(int index) const override;
    std::optional<QString> sheetNameMatching(const QString& name) const override;
    void setActiveSheetName(const QString& name) override;

    void copyUsedRange() override;
    void paste() override;
    void selectRange(const QString& address) override;
    void makeActiveSheetATable() override;

    /// The active workbook, or nullptr when there is none.
    Workbook* activeWorkbook() { return m_active.get(); }
    const std::vector<std::shared_ptr<Workbook>>& workbooks() const { return m_workbooks; }
    bool isVisible() const { return m_visible; }
    bool hasQuit() const override { return m_quit; }
    bool displayAlerts() const { return m_displayAlerts; }
    /// The open windows (while visible, when windows are made).
    QList<WorkbookView*> windows() const;

    /// Closes a workbook (its window was closed); the last one opened before it becomes active.
    void closeWorkbook(const Workbook* workbook);
    /// Saves a workbook as SaveAs does and marks it saved.
    void saveWorkbookAs(Workbook& workbook, const QString& fileName,
                        const platform::SaveProgress& progress = {});

    /// Replaces the sheet limits, so tests can reach them with small files.
    void setLimits(const csv::SheetLimits& limits) { m_limits = limits; }

private:
    void checkRunning() const;
    Workbook& active() const;
    void makeActive(std::shared_ptr<Workbook> workbook);
    void showWindow(const std::shared_ptr<Workbook>& workbook);
    void closeWindows();

    /// A window made by the factory, and whether it still exists.
    struct ShownWindow {
        QPointer<QObject> object;
        WorkbookView* view;
    };

    std::weak_ptr<InstanceRegistry> m_registry;
    std::shared_ptr<WindowFactory> m_windowFactory;
    csv::SheetLimits m_limits;
    std::vector<std::shared_ptr<Workbook>> m_workbooks;
    std::shared_ptr<Workbook> m_active;
    QList<ShownWindow> m_windows;
    int m_booksAdded = 0;
    bool m_visible = false;
    bool m_quit = false;
    bool m_displayAlerts = true;
};

}  // namespace quillbrook::workbook
