/*
 * Shows one workbook in a desktop window: a read-only grid of the active sheet with an optional
 * frozen first row, sheet tabs along the bottom, File menu actions and keyboard shortcuts. The
 * window holds shared references to its owning instance and its workbook, follows the workbook's
 * signals to redraw tabs, cells and title, and saves through the instance so the saved flag and
 * name are updated there. Closing asks about unsaved changes when alerts are on and then tells the
 * instance to drop the workbook. WorkbookWindows wraps the services in the factory that instances
 * use to create these windows.
 */
#include "workbookwindow.h"

#include "celladdress.h"
#include "sheetmodel.h"
#include "windowservices.h"
#include "workbook.h"
#include "workbookapplication.h"
#include "workbookfile.h"

#include "base/failure.h"
#include "base/nativepath.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace quillbrook::workbook {

namespace {

// Quotes a field only when it holds a tab, line break or quote, doubling any quotes inside, so
// tab-separated text pastes back as the same cells: a"b becomes "a""b".
QString clipboardField(const QString& text) {
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('"'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

/// The desktop's keys for a command plus the one document windows use everywhere (some desktops bind no key
/// to Save As, others Ctrl+F4 alone to Close); each key once, or it would be ambiguous.
QList<QKeySequence> keysWith(QKeySequence::StandardKey command, const QKeySequence& usual) {
    // The usual key is prepended only when the desktop lacks it; a desktop that already binds
    // Ctrl+S to Save keeps its list unchanged.
    QList<QKeySequence> keys = QKeySequence::keyBindings(command);
    if (!keys.contains(usual)) {
        keys.prepend(usual);
    }
    return keys;
}

}  // namespace

WorkbookWindow::WorkbookWindow(std::shared_ptr<WorkbookApplication> owner, std::shared_ptr<Workbook> workbook,
                               std::shared_ptr<WindowServices> services)
    : m_owner(std::move(owner)), m_workbook(std::move(workbook)), m_services(std::move(services)) {
    // The window is deleted once a close is accepted, which drops its references to the owner and
    // the workbook.
    setAttribute(Qt::WA_DeleteOnClose);
    createCentralArea();
    createActions();
    // Made before refreshTabs below, whose call to showActiveSheet writes the status text;
    // createCentralArea likewise has to come first for the tabs, model and frozen row.
    m_status = new QLabel(this);
    statusBar()->addWidget(m_status);
    connect(m_workbook.get(), &Workbook::sheetsChanged, this, &WorkbookWindow::refreshTabs);
    // Only changes to the active sheet's cells redraw; other sheets are shown fresh when their tab
    // is chosen.
    connect(m_workbook.get(), &Workbook::cellsChanged, this, [this](int index) {
        if (index == m_workbook->activeSheetIndex()) {
            showActiveSheet();
        }
    });
    connect(m_workbook.get(), &Workbook::nameChanged, this, [this] { setWindowTitle(m_workbook->name()); });
    setWindowTitle(m_workbook->name());
    refreshTabs();
    resize(900, 600);
}

WorkbookWindow::~WorkbookWindow() = default;

void WorkbookWindow::createCentralArea() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_model = new SheetModel(this);
    m_grid = new QTableView(central);
    m_grid->setModel(m_model);
    m_grid->setWordWrap(false);
    // The grid is read-only, so cells change only through the workbook and its signals.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Fixed, uniform sections let the view place a million rows without measuring any of them.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is the font's height plus 6 pixels, fixed for every row.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setDefaultSectionSize(90);
    layout->addWidget(m_grid);
    createFrozenHeaderRow();

    m_tabs = new QTabBar(central);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tabs->installEventFilter(this);
    // Skips -1, which the bar reports when it has no tabs, and the sheet that is already active.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index != m_workbook->activeSheetIndex()) {
            m_workbook->setActiveSheetIndex(index);
        }
    });
    connect(m_tabs, &QTabBar::customContextMenuRequested, this, &WorkbookWindow::showTabMenu);
    layout->addWidget(m_tabs);
    setCentralWidget(central);
}

void WorkbookWindow::createFrozenHeaderRow() {
    // A second view of the same cells lies over the grid's top, as tall as the column letters and the first
    // row: it always shows row 1, and covers whichever row the grid has scrolled to the top.
    m_frozenRow = new QTableView(m_grid);
    m_frozenRow->setObjectName(QStringLiteral("FrozenHeaderRow"));
    m_frozenRow->setModel(m_model);
    // Sharing the grid's selection model means a selection made in the overlay's row 1 is the
    // grid's selection, which copySelection reads.
    m_frozenRow->setSelectionModel(m_grid->selectionModel());
    m_frozenRow->setFocusPolicy(Qt::NoFocus);
    m_frozenRow->setWordWrap(false);
    m_frozenRow->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozenRow->setFrameStyle(QFrame::NoFrame);
    m_frozenRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenRow->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozenRow->verticalHeader()->setDefaultSectionSize(m_grid->verticalHeader()->defaultSectionSize());
    m_frozenRow->horizontalHeader()->setDefaultSectionSize(m_grid->horizontalHeader()->defaultSectionSize());
    m_frozenRow->setStyleSheet(QStringLiteral("QTableView { border-bottom: 1px solid palette(mid); }"));
    m_frozenRow->hide();
    // Scrolling and column widths are mirrored both ways below, so the overlay stays aligned with
    // the grid whichever header the user drags.
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, m_frozenRow->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, m_frozenRow,
            [this](int column, int, int width) { m_frozenRow->setColumnWidth(column, width); });
    connect(m_frozenRow->horizontalHeader(), &QHeaderView::sectionResized, m_grid,
            [this](int column, int, int width) { m_grid->setColumnWidth(column, width); });
    connect(m_grid->verticalHeader(), &QHeaderView::geometriesChanged, this,
            &WorkbookWindow::placeFrozenHeaderRow);
    // Lets eventFilter see the grid's resizes so it can move the overlay.
    m_grid->installEventFilter(this);
}

void WorkbookWindow::placeFrozenHeaderRow() {
    // Does nothing while hidden; showActiveSheet calls it again after showing the overlay.
    if (!m_frozenRow->isVisible()) {
        return;
    }
    // The overlay sits inside the grid's frame with a row header as wide as the grid's, so its
    // columns line up, and it is as tall as the column header plus one row.
    m_frozenRow->verticalHeader()->setFixedWidth(m_grid->verticalHeader()->width());
    const int frame = m_grid->frameWidth();
    m_frozenRow->setGeometry(frame, frame, m_grid->verticalHeader()->width() + m_grid->viewport()->width(),
                             m_grid->horizontalHeader()->height() + m_grid->rowHeight(0));
    m_frozenRow->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->value());
}

void WorkbookWindow::createActions() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* save = file->addAction(QStringLiteral("&Save"), this, [this] { this->save(); });
    save->setShortcuts(keysWith(QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S)));
    QAction* saveAs = file->addAction(QStringLiteral("Save &As..."), this, [this] { this->saveAs(); });
    saveAs->setShortcuts(keysWith(QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
    file->addAction(QStringLiteral("Open in spreadsheet application"), this,
                    &WorkbookWindow::openInSpreadsheetApplication);
    file->addSeparator();
    QAction* close = file->addAction(QStringLiteral("&Close"), this, &QWidget::close);
    close->setShortcuts(keysWith(QKeySequence::Close, QKeySequence(Qt::CTRL | Qt::Key_W)));

    // Ctrl+Page Up and Ctrl+Page Down go through the sheets, as in every spreadsheet.
    for (const auto& [key, step] : {std::pair{Qt::Key_PageUp, -1}, std::pair{Qt::Key_PageDown, 1}}) {
        auto* beside = new QAction(this);
        beside->setShortcut(QKeySequence(Qt::CTRL | key));
        beside->setShortcutContext(Qt::WindowShortcut);
        // The init-capture copies the binding's value into the lambda for each of the two keys.
        connect(beside, &QAction::triggered, this, [this, step = step] { showSheetBeside(step); });
        addAction(beside);
    }

    auto* copy = new QAction(QStringLiteral("&Copy"), this);
    copy->setShortcut(QKeySequence::Copy);
    // Window-wide and added to the window itself rather than to a menu, so the key works wherever
    // focus is inside this window.
    copy->setShortcutContext(Qt::WindowShortcut);
    connect(copy, &QAction::triggered, this, &WorkbookWindow::copySelection);
    addAction(copy);
}

void WorkbookWindow::refreshTabs() {
    // Signals are blocked so that removing, adding and selecting tabs does not fire currentChanged
    // and change the active sheet. Surplus tabs go from the end, existing tabs are renamed in
    // place and missing ones are appended: with 3 tabs and 2 sheets, tab 2 is removed and tabs 0
    // and 1 take the sheets' names.
    const QSignalBlocker blocker(m_tabs);
    while (m_tabs->count() > m_workbook->sheetCount()) {
        m_tabs->removeTab(m_tabs->count() - 1);
    }
    for (int index = 0; index < m_workbook->sheetCount(); ++index) {
        if (index < m_tabs->count()) {
            m_tabs->setTabText(index, m_workbook->sheet(index).name());
        } else {
            m_tabs->addTab(m_workbook->sheet(index).name());
        }
    }
    m_tabs->setCurrentIndex(m_workbook->activeSheetIndex());
    // The model is reset only when it shows a different sheet than the active one, so a rename
    // alone does not reload the grid.
    if (m_model->sheet() != &m_workbook->activeSheet()) {
        showActiveSheet();
    }
}

void WorkbookWindow::showActiveSheet() {
    const Sheet& sheet = m_workbook->activeSheet();
    m_model->setSheet(&sheet);
    m_grid->setAccessibleName(sheet.name());
    // The overlay shows only for a sheet marked as a table that has at least one row.
    m_frozenRow->setVisible(sheet.isTable() && sheet.rowCount() > 0);
    placeFrozenHeaderRow();
    m_status->setText(statusText());
}

QString WorkbookWindow::statusText() const {
    const Sheet& sheet = m_workbook->activeSheet();
    return QStringLiteral("%1 rows, %2 columns")
        .arg(GroupedNumber(sheet.rowCount()), GroupedNumber(sheet.columnCount()));
}

QString WorkbookWindow::selectionText() const {
    // Copies the bounding rectangle of all selected ranges, so separate selections of B2 and D4
    // copy B2:D4, cells between them included. Fields are separated by tabs, and every row, the
    // last one too, ends with a line feed.
    const QItemSelection selection = m_grid->selectionModel()->selection();
    if (selection.isEmpty()) {
        return QString();
    }
    int top = selection.first().top();
    int bottom = selection.first().bottom();
    int left = selection.first().left();
    int right = selection.first().right();
    for (const QItemSelectionRange& range : selection) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
        left = std::min(left, range.left());
        right = std::max(right, range.right());
    }
    const Sheet& sheet = m_workbook->activeSheet();
    QString text;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            if (column > left) {
                text += QLatin1Char('\t');
            }
            text += clipboardField(sheet.text(row, column));
        }
        text += QLatin1Char('\n');
    }
    return text;
}

void WorkbookWindow::copySelection() {
    // With nothing selected, this sets the clipboard to an empty string.
    QGuiApplication::clipboard()->setText(selectionText());
}

void WorkbookWindow::showSheetBeside(int step) {
    // Stops at either end rather than wrapping; a change of tab goes through currentChanged, which
    // makes that sheet active.
    const int index = m_tabs->currentIndex() + step;
    if (index >= 0 && index < m_tabs->count()) {
        m_tabs->setCurrentIndex(index);
    }
}

bool WorkbookWindow::eventFilter(QObject* watched, QEvent* event) {
    // The resize is passed on after the overlay has moved.
    if (watched == m_grid && event->type() == QEvent::Resize) {
        placeFrozenHeaderRow();
    }
    // The menu key opens the sheet menu of the current tab, wherever the tab bar's centre happens to be.
    if (watched == m_tabs && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        showTabMenu(m_tabs->tabRect(m_tabs->currentIndex()).center());
        // Consumed here, so the tab bar's own context-menu signal does not fire a second menu.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void WorkbookWindow::showTabMenu(const QPoint& position) {
    // The position is in tab-bar coordinates, and a click outside every tab shows nothing. The
    // index is fixed when the menu opens, and exec blocks until the menu closes.
    const int index = m_tabs->tabAt(position);
    if (index < 0) {
        return;
    }
    QMenu menu(this);
    menu.addAction(QStringLiteral("&Rename..."), this, [this, index] { renameSheet(index); });
    menu.addAction(QStringLiteral("&Delete"), this, [this, index] { deleteSheet(index); });
    menu.exec(m_tabs->mapToGlobal(position));
}

void WorkbookWindow::renameSheet(int index) {
    const QString name = m_services->askSheetName(this, m_workbook->sheet(index).name());
    // A null string means the dialog was cancelled; any exception from the rename is shown as an
    // error rather than passed on.
    if (name.isNull()) {
        return;
    }
    try {
        m_workbook->renameSheet(index, name);
    } catch (const std::exception&) {
        m_services->showError(this, base::CurrentFailureDescription(), m_workbook->name());
    }
}

void WorkbookWindow::deleteSheet(int index) {
    const Sheet& sheet = m_workbook->sheet(index);
    // The question is asked only for a sheet with rows, and only while the owner's alerts are on,
    // so an empty sheet is removed without asking.
    if (sheet.rowCount() > 0 && m_owner->displayAlerts() &&
        !m_services->confirm(this, DeleteSheetText(sheet.name()), m_workbook->name())) {
        return;
    }
    try {
        m_workbook->removeSheet(index);
    } catch (const std::exception&) {
        m_services->showError(this, base::CurrentFailureDescription(), m_workbook->name());
    }
}

// Suggests the workbook's name with .xlsx in the home folder; an empty answer means the dialog was
// cancelled and returns false, which keeps the window open in closeEvent.
bool WorkbookWindow::saveAs() {
    const QString suggested = QDir::home().filePath(m_workbook->name() + QStringLiteral(".xlsx"));
    const QString path = m_services->saveFileName(this, suggested);
    if (path.isEmpty()) {
        return false;
    }
    return saveTo(path);
}

bool WorkbookWindow::save() {
    // m_savedPath belongs to this window and is set only by saveTo, so the first Save always asks
    // for a name.
    return m_savedPath.isEmpty() ? saveAs() : saveTo(m_savedPath);
}

// Returns true only after a complete save, made through the owner so the saved flag and name
// follow its rules. SaveCancelled is caught first because it is also a std::exception; a cancel
// returns false without a message.
bool WorkbookWindow::saveTo(const QString& path) {
    try {
        m_owner->saveWorkbookAs(*m_workbook, path, m_services->saveProgress(this, path));
        m_savedPath = path;
        return true;
    } catch (const SaveCancelled&) {
        return false;
    } catch (const std::exception&) {
        m_services->showError(this, base::CurrentFailureDescription(), m_workbook->name());
    }
    return false;
}

void WorkbookWindow::openInSpreadsheetApplication() {
    QString path;
    try {
        path = SaveTemporaryCopy(*m_workbook);
    } catch (const std::exception&) {
        m_services->showError(this, base::CurrentFailureDescription(), m_workbook->name());
        return;
    }
    // If nothing opens the copy, the error names the path where the copy remains.
    if (!m_services->openUrl(base::FileUrl(path))) {
        m_services->showError(
            this, QStringLiteral("No application is set up to open %1. The copy stays there.").arg(path),
            m_workbook->name());
    }
}

void WorkbookWindow::closeWithoutAsking() {
    // Set before close() so closeEvent accepts at once, skipping the save question and
    // closeWorkbook.
    m_closing = true;
    close();
}

void WorkbookWindow::closeEvent(QCloseEvent* event) {
    if (m_closing) {
        event->accept();
        return;
    }
    // A Save that fails or is cancelled keeps the window open, as Cancel does.
    if (!m_workbook->isSaved() && m_owner->displayAlerts()) {
        switch (m_services->askToSave(this, SaveChangesText(m_workbook->name()), m_workbook->name())) {
            case SaveChoice::Cancel:
                event->ignore();
                return;
            case SaveChoice::Save:
                if (!save()) {
                    event->ignore();
                    return;
                }
                break;
            case SaveChoice::DontSave:
                break;
        }
    }
    // Set before the owner drops the workbook, so another close event on this window is accepted
    // without asking again.
    m_closing = true;
    m_owner->closeWorkbook(m_workbook.get());
    event->accept();
}

namespace {

class WindowsWithServices final : public WindowFactory {
public:
    explicit WindowsWithServices(std::shared_ptr<WindowServices> services)
        : m_services(std::move(services)) {}

    void checkCanShow() const override {
        // Only a QApplication can show widgets, so a core or GUI-only application throws here
        // before any window is made.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
            throw base::Failure(base::FailureNumber::ApplicationDefined,
                                QStringLiteral("Workbook windows need a running desktop application."));
        }
    }

    WorkbookView* show(std::shared_ptr<WorkbookApplication> owner,
                       std::shared_ptr<Workbook> workbook) override {
        // The window has no parent and deletes itself on close; the returned pointer is how the
        // instance tracks it.
        auto* window = new WorkbookWindow(std::move(owner), std::move(workbook), m_services);
        window->show();
        return window;
    }

private:
    std::shared_ptr<WindowServices> m_services;
};

}  // namespace

std::shared_ptr<WindowFactory> WorkbookWindows(std::shared_ptr<WindowServices> services) {
    // Every window this factory makes shares the same services.
    return std::make_shared<WindowsWithServices>(std::move(services));
}

}  // namespace quillbrook::workbook
