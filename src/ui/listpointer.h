#pragma once

#include <QCursor>
#include <QPersistentModelIndex>
#include <QString>

#include <optional>

namespace quillbrook::ui {

class FileListView;

/**
 * Reordering ListView1's entries with the pointer: an item click picks the entry (DragItem); while a button
 * is held each move exchanges the picked text with the text of the entry under the pointer, the selection
 * following it. DragItem names an entry, not a position, and becomes none when that entry leaves the list.
 */
class ListPointer final {
public:
    /// @param programFolder where drag.ico is looked for, without a trailing separator.
    ListPointer(FileListView& list, QString programFolder);

    void ListView1_ItemClick();
    void ListView1_MouseDown();
    /// The list part of ListView1_MouseMove (the window applies its hover rule first); point in the
    /// viewport's coordinates.
    void moveStep(const QPoint& point);
    void ListView1_MouseUp();

    /// The picked entry's position, or 0 when none is picked.
    int dragItemPosition() const;
    bool listButtonDown() const { return m_listButtonDown; }
    /// The list's own pointer value: 0 before the first item click, 99 after it, 1 after each release.
    int listPointer() const { return m_listPointer; }

private:
    void loadDragImage();
    void scrollNear(const QPoint& point, int targetPosition);

    FileListView& m_list;
    QString m_programFolder;
    bool m_listButtonDown = false;
    QPersistentModelIndex m_dragItem;
    QPersistentModelIndex m_targetItem;
    int m_listPointer = 0;
    std::optional<QCursor> m_dragImage;
};

}  // namespace quillbrook::ui
