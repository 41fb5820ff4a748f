/*
 * Implements one spreadsheet instance that scripts drive. It holds the open workbooks and tracks
 * which one is active, and it passes sheet, clipboard and save calls on to the active workbook
 * once it has checked that the instance has not quit. Opening a CSV file and adding a book both go
 * through makeActive, which appends the workbook, makes it active and, while visible with a window
 * factory, shows its window. Shown windows are recorded with a QPointer, so windows() and
 * closeWindows() skip any that were destroyed; closeWorkbook is how a closing window hands its
 * workbook back. Visibility also decides lifetime: without a factory, showing keeps the instance
 * in the registry and hiding releases it, while quit releases it and drops every workbook.
 */
#include "workbookapplication.h"

#include "clipboard.h"
#include "csvreader.h"
#include "instanceregistry.h"
#include "sheetname.h"
#include "workbookfile.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "text/characters.h"

#include <QFileInfo>

namespace quillbrook::workbook {

namespace {

using base::Failure;
using base::FailureNumber::ApplicationDefined;

// Failure number thrown by deleteSheet and sheetName when a 1-based sheet index falls outside
// 1..sheetCount.
constexpr int SubscriptOutOfRange = 9;

/// The sheet a CSV file opens into is named after the file, as far as the name rules allow.
QString sheetNameForFile(const QString& baseName) {
    // Cuts the shown path to at most MaxSheetNameLength whole characters, so truncation never
    // splits a character.
    const QString name = text::LeftWholeCharacters(base::ShownPath(baseName), MaxSheetNameLength);
    // The cut name is checked by SheetNameProblem with an empty second argument; any reported
    // problem gives Sheet1 instead.
    return SheetNameProblem(name, {}).isEmpty() ? name : QStringLiteral("Sheet1");
}

}  // namespace

// Only a weak reference to the registry is kept, so this instance does not keep the registry
// alive; a null factory makes the instance windowless.
WorkbookApplication::WorkbookApplication(std::weak_ptr<InstanceRegistry> registry,
                                         std::shared_ptr<WindowFactory> windows)
    : m_registry(std::move(registry)), m_windowFactory(std::move(windows)) {}

// Windows hold their instance, so none is left by the time it goes.
WorkbookApplication::~WorkbookApplication() = default;

// Guard that active() and most public calls run first; once m_quit is set, they throw
// ApplicationDefined.
void WorkbookApplication::checkRunning() const {
    if (m_quit) {
        throw base::Failure(ApplicationDefined, QStringLiteral("This spreadsheet instance has quit."));
    }
}

// Returns the active workbook or throws ObjectNotSet, which happens before anything is opened or
// added, or after closing took the last workbook. Every sheet and clipboard call goes through
// here, so they also share its quit check.
Workbook& WorkbookApplication::active() const {
    checkRunning();
    if (m_active == nullptr) {
        throw base::Failure(base::FailureNumber::ObjectNotSet,
                            QStringLiteral("There is no active workbook: open or add a workbook first."));
    }
    return *m_active;
}

QString WorkbookApplication::defaultMember() const {
    checkRunning();
    return QStringLiteral("Microsoft Excel");
}

void WorkbookApplication::setDisplayAlerts(bool on) {
    // A caller still holding a quit instance may restore its alerts; like the object model, the setting is
    // then kept and has no effect.
    m_displayAlerts = on;
}

// Without a factory, visibility only moves ownership: showing hands the registry a strong
// reference, so the instance lives until it is hidden, quits or the registry goes, and hiding
// gives that reference back. With a factory, showing opens a window for each workbook that lacks
// one, and hiding closes them all without asking.
void WorkbookApplication::setVisible(bool on) {
    checkRunning();
    // Checked before m_visible changes, so a failed check leaves the instance hidden.
    if (on && m_windowFactory) {
        m_windowFactory->checkCanShow();
    }
    m_visible = on;
    if (!m_windowFactory) {
        // If the registry has already gone, neither branch runs and only the flag changes.
        if (auto registry = m_registry.lock(); registry && on) {
            registry->keep(shared_from_this());
        } else if (registry) {
            registry->release(this);
        }
        return;
    }
    if (on) {
        for (const auto& workbook : m_workbooks) {
            showWindow(workbook);
        }
    } else {
        closeWindows();
    }
}

void WorkbookApplication::quit() {
    if (m_quit) {
        return;
    }
    // Whoever called may hold the last reference through the registry or a window; keep this alive until
    // done.
    const auto self = weak_from_this().lock();
    // The flag is set first, so every later call throws even while the windows below are still
    // closing.
    m_quit = true;
    // A WorkbookWindow closed this way accepts without the save question and skips closeWorkbook,
    // so unsaved changes are dropped and the list is cleared below instead.
    closeWindows();
    if (auto registry = m_registry.lock()) {
        registry->release(this);
    }
    m_active.reset();
    m_workbooks.clear();
}

// Reads the whole file first, so a file that cannot be read throws before any workbook is added.
// The workbook takes the complete base name (data.backup.csv gives data.backup) and is marked
// saved because it matches the file. Losses are reported only after the workbook is active, so
// when ThrowOnLosses throws, the workbook with what could be read stays open.
void WorkbookApplication::openWorkbook(const QString& fileName, const platform::OpenOptions& options) {
    checkRunning();
    const CsvContent content = ReadCsvFile(
        fileName, {m_limits, text::TextReader::DefaultBlockBytes, options.delimiter, options.headerRows});
    const QFileInfo file(fileName);
    auto workbook = std::make_shared<Workbook>(file.completeBaseName());
    workbook->renameSheet(0, sheetNameForFile(file.completeBaseName()));
    workbook->setSheetCells(0, content.cells);
    workbook->markSaved();
    makeActive(std::move(workbook));
    csv::ThrowOnLosses(file.fileName(), content.losses, m_limits);
}

// Numbers count up per instance and are never reused: the second call gives Book2 even if Book1
// was closed in between.
void WorkbookApplication::addWorkbook() {
    checkRunning();
    makeActive(std::make_shared<Workbook>(QStringLiteral("Book%1").arg(++m_booksAdded)));
}

// The new workbook goes to the back of m_workbooks; closeWorkbook relies on this order to pick the
// most recent survivor as the next active one.
void WorkbookApplication::makeActive(std::shared_ptr<Workbook> workbook) {
    m_workbooks.push_back(workbook);
    m_active = workbook;
    if (m_visible && m_windowFactory) {
        showWindow(workbook);
    }
}

void WorkbookApplication::saveActiveWorkbookAs(const QString& fileName) {
    saveWorkbookAs(active(), fileName);
}

void WorkbookApplication::saveActiveWorkbookWithProgress(const QString& fileName,
                                                         const platform::SaveProgress& progress) {
    saveWorkbookAs(active(), fileName, progress);
}

// Writes CSV with only each row's stored fields, not padded, and leaves the saved flag and the
// name unchanged.
void WorkbookApplication::saveActiveSheetRows(const QString& fileName,
                                              const platform::SaveProgress& progress) {
    checkRunning();
    const Workbook& workbook = active();
    SaveCsv(workbook.activeSheet(), fileName, progress, CsvRows::AsStored);
}

// SaveWorkbookAs throws before the lines below run, so a failed or cancelled save leaves the saved
// flag and the name unchanged. After a successful save the workbook always takes the file's base
// name: saving to out/Sales.csv renames it Sales.
void WorkbookApplication::saveWorkbookAs(Workbook& workbook, const QString& fileName,
                                         const platform::SaveProgress& progress) {
    checkRunning();
    SaveWorkbookAs(workbook, fileName, progress);
    const QFileInfo file(fileName);
    // A CSV file holds only the active sheet, so a workbook with more sheets is not safe to close yet.
    if (file.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0 ||
        workbook.sheetCount() == 1) {
        workbook.markSaved();
    }
    workbook.setName(file.completeBaseName());
}

void WorkbookApplication::addSheet() {
    active().addSheet();
}

// Scripts count sheets from 1, so index 1 removes sheet 0. Indexes out of range throw with the
// workbook's name before removeSheet ever sees them.
void WorkbookApplication::deleteSheet(int index) {
    Workbook& workbook = active();
    if (index < 1 || index > workbook.sheetCount()) {
        throw base::Failure(
            SubscriptOutOfRange,
            QStringLiteral("Subscript out of range: '%1' has no sheet %2.").arg(workbook.name()).arg(index));
    }
    workbook.removeSheet(index - 1);
}

int WorkbookApplication::sheetCount() const {
    return active().sheetCount();
}

// Uses the same 1-based check as deleteSheet: with 3 sheets, indexes 0 and 4 throw, and index 3
// returns sheet 2's name.
QString WorkbookApplication::sheetName(int index) const {
    const Workbook& workbook = active();
    if (index < 1 || index > workbook.sheetCount()) {
        throw base::Failure(
            SubscriptOutOfRange,
            QStringLiteral("Subscript out of range: '%1' has no sheet %2.").arg(workbook.name()).arg(index));
    }
    return workbook.sheet(index - 1).name();
}

std::optional<QString> WorkbookApplication::sheetNameMatching(const QString& name) const {
    return active().sheetNameMatching(name);
}

void WorkbookApplication::setActiveSheetName(const QString& name) {
    Workbook& workbook = active();
    workbook.renameSheet(workbook.activeSheetIndex(), name);
}

// Hands the active sheet's cells to Clipboard, where paste() finds its block.
void WorkbookApplication::copyUsedRange() {
    Workbook& workbook = active();
    Clipboard::put(workbook.activeSheet().sharedCells());
}

// Throws when Clipboard holds no block. Otherwise PasteBlock builds new cells from the sheet's
// current cells, the block and the active cell within m_limits, and the result replaces the active
// sheet's cells in one call.
void WorkbookApplication::paste() {
    Workbook& workbook = active();
    const auto block = Clipboard::block();
    if (block == nullptr) {
        throw base::Failure(ApplicationDefined,
                            QStringLiteral("There is nothing to paste: no cells have been copied."));
    }
    const Sheet& sheet = workbook.activeSheet();
    workbook.setSheetCells(workbook.activeSheetIndex(),
                           PasteBlock(sheet.sharedCells(), block, sheet.activeCell(), m_limits));
}

// Only addresses that parse within m_limits' rows and columns are accepted; anything else throws
// and leaves the active cell as it was.
void WorkbookApplication::selectRange(const QString& address) {
    Workbook& workbook = active();
    const auto cell = ParseCellAddress(address, m_limits.rows, m_limits.columns);
    if (!cell) {
        throw base::Failure(ApplicationDefined, QStringLiteral("'%1' is not a cell address.").arg(address));
    }
    workbook.activeSheet().setActiveCell(*cell);
}

void WorkbookApplication::makeActiveSheetATable() {
    Workbook& workbook = active();
    workbook.setSheetTable(workbook.activeSheetIndex(), true);
}

// Skips entries whose QObject was destroyed (the QPointer went null) and windows that are already
// closing.
QList<WorkbookView*> WorkbookApplication::windows() const {
    QList<WorkbookView*> open;
    for (const ShownWindow& window : m_windows) {
        if (window.object != nullptr && !window.view->isClosing()) {
            open << window.view;
        }
    }
    return open;
}

// Closing a workbook that is not held changes nothing. When the closed one was active, the last
// one left takes over: with Book1, Book2 and Book3 open and Book3 active, closing Book3 makes
// Book2 active, while closing Book1 leaves Book3 active.
void WorkbookApplication::closeWorkbook(const Workbook* workbook) {
    std::erase_if(m_workbooks, [workbook](const auto& held) { return held.get() == workbook; });
    if (m_active.get() == workbook) {
        m_active = m_workbooks.empty() ? nullptr : m_workbooks.back();
    }
}

// A workbook that already has an open window gets no second one, so calling setVisible(true) twice
// does not duplicate windows. The factory gets a strong reference to this instance, which its
// window keeps.
void WorkbookApplication::showWindow(const std::shared_ptr<Workbook>& workbook) {
    for (WorkbookView* window : windows()) {
        if (window->workbook() == workbook.get()) {
            return;
        }
    }
    WorkbookView* view = m_windowFactory->show(shared_from_this(), workbook);
    m_windows << ShownWindow{view->object(), view};
}

void WorkbookApplication::closeWindows() {
    // m_windows is emptied before any window closes, so the list walked here cannot be changed by
    // a window's close.
    const auto windows = std::exchange(m_windows, {});
    for (const ShownWindow& window : windows) {
        if (window.object != nullptr) {
            window.view->closeWithoutAsking();
        }
    }
}

}  // namespace quillbrook::workbook
