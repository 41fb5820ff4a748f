#include "filelistview.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace quillbrook::ui {

FileListView::FileListView(QWidget* parent) : QTreeView(parent), m_model(new platform::FileListModel(this)) {
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);  // keeps 100,000 rows cheap to lay out
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows scroll whole: the top row is always shown in full, and one scroll step is one row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Rows are moved by the window's pointer handling, never by the view's own drag and drop or scrolling.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDragEnabled(false);
    setAutoScroll(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The header divider widens the column beyond the list, which then scrolls sideways to long paths.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);
}

void FileListView::add(const QString& path) {
    m_model->add(path);
}

void FileListView::remove(int position) {
    m_model->remove(position);
}

void FileListView::clear() {
    m_model->clear();
}

int FileListView::count() const {
    return m_model->rowCount();
}

QString FileListView::item(int position) const {
    return m_model->item(position);
}

int FileListView::selectedPosition() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void FileListView::setItemText(int position, const QString& text) {
    m_model->checkPosition(position);
    m_model->setTextAt(position - 1, text);
}

void FileListView::exchangeEntries(int picked, int other) {
    const QString pickedText = item(picked);
    setItemText(picked, item(other));
    setItemText(other, pickedText);
    selectPosition(other);
}

void FileListView::selectPosition(int position) {
    m_model->checkPosition(position);
    const QModelIndex entry = m_model->index(position - 1, 0);
    selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FileListView::ensureVisible(int position) {
    m_model->checkPosition(position);
    scrollTo(m_model->index(position - 1, 0), QAbstractItemView::EnsureVisible);
}

void FileListView::scrollOneRowToward(int position) {
    m_model->checkPosition(position);
    const QRect row = visualRect(m_model->index(position - 1, 0));
    const QRect shown = viewport()->rect();
    QScrollBar& scroll = *verticalScrollBar();
    // In whole-row scrolling the scroll bar counts rows.
    if (row.top() < shown.top()) {
        scroll.setValue(scroll.value() - 1);
    } else if (row.bottom() > shown.bottom()) {
        scroll.setValue(scroll.value() + 1);
    }
}

int FileListView::hitTest(const QPoint& point) const {
    if (!viewport()->rect().contains(point)) {
        return 0;
    }
    const QModelIndex entry = indexAt(point);
    return entry.isValid() ? entry.row() + 1 : 0;
}

QPersistentModelIndex FileListView::entryAt(int position) const {
    if (position < 1 || position > count()) {
        return {};
    }
    return QPersistentModelIndex(m_model->index(position - 1, 0));
}

int FileListView::positionOf(const QPersistentModelIndex& entry) {
    return entry.isValid() ? entry.row() + 1 : 0;
}

void FileListView::addColumnHeader(const QString& text) {
    m_model->addHeader(text);
    // The list is known by its first column's heading, as a sighted user knows it.
    if (accessibleName().isEmpty()) {
        setAccessibleName(text);
    }
}

void FileListView::mousePressEvent(QMouseEvent* event) {
    m_buttonHeld = true;
    QTreeView::mousePressEvent(event);
    const QPoint point = event->position().toPoint();
    if (m_handlers.mouseDown) {
        m_handlers.mouseDown(point);
    }
    if (indexAt(point).isValid() && m_handlers.itemClick) {
        m_handlers.itemClick();
    }
}

void FileListView::mouseMoveEvent(QMouseEvent* event) {
    // With a button held the view would drag its selection along; the window's pointer handling decides.
    if (!m_buttonHeld) {
        QTreeView::mouseMoveEvent(event);
    }
    if (m_handlers.mouseMove) {
        m_handlers.mouseMove(event->position().toPoint());
    }
}

void FileListView::mouseReleaseEvent(QMouseEvent* event) {
    m_buttonHeld = event->buttons() != Qt::NoButton;
    // A press on the selected row leaves the view to select on release whatever row is under the pointer;
    // after a move that scrolled, that is a row the moved entry passed, and the selection stays with it.
    const int selected = selectedPosition();
    QTreeView::mouseReleaseEvent(event);
    if (selected != 0 && selectedPosition() != selected) {
        selectPosition(selected);
    }
    if (m_handlers.mouseUp) {
        m_handlers.mouseUp(event->position().toPoint());
    }
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click: the button is down again until its release.
    m_buttonHeld = true;
    QTreeView::mouseDoubleClickEvent(event);
    if (m_handlers.mouseDown) {
        m_handlers.mouseDown(event->position().toPoint());
    }
    if (m_handlers.dblClick) {
        m_handlers.dblClick();
    }
}

void FileListView::moveSelectedEntry(int step) {
    const int selected = selectedPosition();
    const int other = selected + step;
    if (selected == 0 || other < 1 || other > count()) {
        return;
    }
    exchangeEntries(selected, other);
    ensureVisible(other);
}

void FileListView::widenColumnToPaths() {
    if (header()->count() == 0) {
        return;
    }
    header()->resizeSection(0, std::max(header()->sectionSize(0), sizeHintForColumn(0)));
}

void FileListView::keyPressEvent(QKeyEvent* event) {
    if (m_handlers.keyDown) {
        m_handlers.keyDown(event->key(), event->modifiers());
    }
    // Alt with an arrow moves the entry, as in list editors; the view would otherwise move the selection.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::AltModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        moveSelectedEntry(event->key() == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    }
    // Ctrl+Plus widens the column to the longest path, as a report view does: the keyboard's way to the
    // header divider. Shift may be needed to type the plus.
    if ((modifiers & ~Qt::ShiftModifier) == Qt::ControlModifier && event->key() == Qt::Key_Plus) {
        widenColumnToPaths();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

bool FileListView::offersData(const QMimeData* data) const {
    return data != nullptr && m_handlers.dragOver && m_handlers.dragOver(*data);
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) {
    if (offersData(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
    if (offersData(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void FileListView::dropEvent(QDropEvent* event) {
    if (!event->mimeData() || !m_handlers.drop) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_handlers.drop(*event->mimeData());
}

}  // namespace quillbrook::ui
