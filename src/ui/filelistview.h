#pragma once

#include "platform/filelistmodel.h"
#include "platform/window.h"

#include <QTreeView>

#include <functional>

class QMimeData;

namespace quillbrook::ui {

/// What ListView1 reports to its window; each unset handler is skipped.
struct ListViewHandlers {
    std::function<void(const QPoint&)> mouseDown;
    /// Called after the view has selected the pressed entry, so the selection is the clicked entry.
    std::function<void()> itemClick;
    std::function<void(const QPoint&)> mouseMove;
    std::function<void(const QPoint&)> mouseUp;
    std::function<void()> dblClick;
    std::function<void(int key, Qt::KeyboardModifiers modifiers)> keyDown;
    /// Whether dropped data would be taken.
    std::function<bool(const QMimeData&)> dragOver;
    std::function<void(const QMimeData&)> drop;
};

/**
 * ListView1: a report-view list whose rows are the FileList. One column, single selection, never sorted,
 * no in-place editing, and no drag-and-drop of its own rows; data dragged in from other programs is handed
 * to the window. Alt+Up and Alt+Down move the selected entry one row, as a pointer move does; Ctrl+Plus
 * widens the column to the longest path. Positions count from 1; an out-of-range position throws Failure
 * ("Index out of bounds").
 */
class FileListView final : public QTreeView, public platform::FileList {
    Q_OBJECT

public:
    explicit FileListView(QWidget* parent = nullptr);

    void add(const QString& path) override;
    void remove(int position) override;
    void clear() override;
    int count() const override;
    QString item(int position) const override;
    int selectedPosition() const override;

    /// Writes an entry's text in place (the entry itself stays where it is).
    void setItemText(int position, const QString& text);
    /// Moves the text of the entry at picked to other and the text of other to picked, then selects other:
    /// the picked path travels, the other takes its place, and nothing else changes.
    void exchangeEntries(int picked, int other);
    /// Makes the entry the only selected one and the current one.
    void selectPosition(int position);
    /// Scrolls just enough to show the entry.
    void ensureVisible(int position);
    /// Scrolls exactly one row toward an entry that is not wholly shown (however much of the edge row shows),
    /// so the rows move under a still pointer by one; an entry shown whole scrolls nothing.
    void scrollOneRowToward(int position);
    /// The entry at a point of the viewport, or 0; a point outside the viewport is on no entry, even where
    /// a hidden row lies beyond the edge.
    int hitTest(const QPoint& point) const;
    /// A reference to the entry at a position that follows the entry while others come and go and becomes
    /// invalid when the entry leaves the list.
    QPersistentModelIndex entryAt(int position) const;
    /// The position of a referenced entry, or 0 when the reference names no entry.
    static int positionOf(const QPersistentModelIndex& entry);

    void addColumnHeader(const QString& text);
    void setHandlers(ListViewHandlers handlers) { m_handlers = std::move(handlers); }
    platform::FileListModel& model() const { return *m_model; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void moveSelectedEntry(int step);
    void widenColumnToPaths();
    bool offersData(const QMimeData* data) const;

    platform::FileListModel* m_model;
    ListViewHandlers m_handlers;
    bool m_buttonHeld = false;
};

}  // namespace quillbrook::ui
