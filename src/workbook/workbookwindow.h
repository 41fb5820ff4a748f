#pragma once

#include "windowfactory.h"

#include <QMainWindow>

#include <memory>

class QLabel;
class QTabBar;
class QTableView;

namespace quillbrook::workbook {

class SheetModel;
class WindowServices;

/**
 * The window of one shown workbook: the grid of the active sheet, the sheet tabs below it, a File menu
 * (Save As, Open in spreadsheet application, Close) and a status line with the sheet's size.
 *
 * It holds its instance, so a shown workbook outlives whoever made it (the main window included) until the
 * user closes it; closing an unsaved workbook asks first. Files are written through the workbook library and
 * every dialog goes through WindowServices.
 */
class WorkbookWindow final : public QMainWindow, public WorkbookView {
    Q_OBJECT

public:
    WorkbookWindow(std::shared_ptr<WorkbookApplication> owner, std::shared_ptr<Workbook> workbook,
                   std::shared_ptr<WindowServices> services);
    ~WorkbookWindow() override;

    const Workbook* workbook() const override { return m_workbook.get(); }
    QTabBar* sheetTabs() const { return m_tabs; }
    QTableView* grid() const { return m_grid; }
    /// The header row of a table, kept over the grid while the rows below it scroll; hidden otherwise.
    QTableView* frozenHeaderRow() const { return m_frozenRow; }
    SheetModel* model() const { return m_model; }
    QString statusText() const;

    /// The selection as tab-separated rows, each ending in a line feed; a field holding a tab, a line end or
    /// a quote is quoted.
    QString selectionText() const;
    /// Puts selectionText() on the desktop clipboard (Ctrl+C).
    void copySelection();

    /// Asks for a new name and renames the sheet; a refused name is shown in an error box.
    void renameSheet(int index);
    /// Deletes the sheet, after asking when it holds cells.
    void deleteSheet(int index);
    /// Asks for a file name and saves. @return false when cancelled or failed (the error was shown).
    bool saveAs();
    /// Saves again where the window last saved, or asks as saveAs() does when it has not saved yet.
    bool save();
    /// Saves a copy to a temporary .xlsx and hands it to the desktop's spreadsheet application.
    void openInSpreadsheetApplication();

    void closeWithoutAsking() override;
    bool isClosing() const override { return m_closing; }
    QObject* object() override { return this; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createCentralArea();
    void createFrozenHeaderRow();
    void placeFrozenHeaderRow();
    void refreshTabs();
    void showActiveSheet();
    void showTabMenu(const QPoint& position);
    void showSheetBeside(int step);
    bool saveTo(const QString& path);

    std::shared_ptr<WorkbookApplication> m_owner;
    std::shared_ptr<Workbook> m_workbook;
    std::shared_ptr<WindowServices> m_services;
    QTabBar* m_tabs = nullptr;
    QTableView* m_grid = nullptr;
    QTableView* m_frozenRow = nullptr;
    SheetModel* m_model = nullptr;
    QLabel* m_status = nullptr;
    QString m_savedPath;
    bool m_closing = false;
};

/// The factory of workbook windows whose dialogs go through services; the window's program gives it to
/// WorkbookAutomation.
std::shared_ptr<WindowFactory> WorkbookWindows(std::shared_ptr<WindowServices> services);

}  // namespace quillbrook::workbook
