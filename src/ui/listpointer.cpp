#include "listpointer.h"

#include "filelistview.h"
#include "platform/window.h"

#include <QFileInfo>
#include <QPixmap>

namespace quillbrook::ui {

using platform::MousePointer::Arrow;
using platform::MousePointer::Custom;

ListPointer::ListPointer(FileListView& list, QString programFolder)
    : m_list(list), m_programFolder(std::move(programFolder)) {}

void ListPointer::ListView1_ItemClick() {
    m_listPointer = Custom;
    loadDragImage();
    m_list.viewport()->setCursor(m_dragImage ? *m_dragImage : QCursor(Qt::ClosedHandCursor));
    // The list never starts a drag of its own (its drag mode stays manual), so nothing to switch here.
    m_dragItem = m_list.entryAt(m_list.selectedPosition());
}

void ListPointer::loadDragImage() {
    // Read anew on every click, so a replaced file shows at once; a missing or unreadable file keeps the
    // image the list already has.
    const QString path = m_programFolder + QStringLiteral("/drag.ico");
    if (!QFileInfo(path).isFile()) {
        return;
    }
    QPixmap image;
    if (image.load(path)) {
        m_dragImage = QCursor(image);
    }
}

void ListPointer::ListView1_MouseDown() {
    m_listButtonDown = true;
}

void ListPointer::ListView1_MouseUp() {
    m_listButtonDown = false;
    m_listPointer = Arrow;
    m_list.viewport()->setCursor(Qt::ArrowCursor);
}

int ListPointer::dragItemPosition() const {
    return FileListView::positionOf(m_dragItem);
}

void ListPointer::moveStep(const QPoint& point) {
    if (!m_listButtonDown) {
        return;
    }
    m_targetItem = m_list.entryAt(m_list.hitTest(point));
    const int target = FileListView::positionOf(m_targetItem);
    const int dragged = FileListView::positionOf(m_dragItem);
    // Equal texts: still over the picked entry, or over another entry holding the same path.
    if (target != 0 && dragged != 0 && m_list.item(target) != m_list.item(dragged)) {
        m_list.exchangeEntries(dragged, target);
        m_dragItem = m_targetItem;
        scrollNear(point, target);
    }
    m_targetItem = QPersistentModelIndex();
}

void ListPointer::scrollNear(const QPoint& point, int targetPosition) {
    // One row high at each edge of the list's own viewport, so the zones travel with the window.
    const int zone = m_list.visualRect(m_list.model().index(targetPosition - 1, 0)).height();
    // One row a step, however much of the edge row shows: a still pointer then rests on the next row, and
    // the next move exchanges with that neighbour only.
    if (point.y() < zone) {
        if (targetPosition > 1) {
            m_list.scrollOneRowToward(targetPosition - 1);
        }
    } else if (point.y() > m_list.viewport()->height() - zone) {
        if (targetPosition + 1 <= m_list.count()) {
            m_list.scrollOneRowToward(targetPosition + 1);
        }
    }
}

}  // namespace quillbrook::ui
