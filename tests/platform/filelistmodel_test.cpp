/*
 * Checks that FileListModel serves as a FileList whose positions count from one. It tells attached
 * views of each insertion and removal through the item-model signals. Positions outside one to the
 * count raise the IndexOutOfBounds failure from both item and remove.
 */
#include "platform/filelistmodel.h"

#include "base/failure.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quillbrook::platform {
namespace {

TEST(FileListModel, IsTheFileListWithPositionsFromOneAndTellsItsViews) {
    FileListModel list;
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    FileList& files = list;
    files.add(QStringLiteral("/a.csv"));
    files.add(QStringLiteral("/b.csv"));
    files.add(QStringLiteral("/c.csv"));
    files.remove(2);
    EXPECT_EQ(list.entries(), QStringList({"/a.csv", "/c.csv"}));
    EXPECT_EQ(files.item(2), QStringLiteral("/c.csv"));
    EXPECT_EQ(inserted.count(), 3);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(files.selectedPosition(), 0);
    // 0, 3 (one past the two remaining names) and -1 must each fail, and the count is still 2
    // afterwards.
    for (const int outside : {0, 3, -1}) {
        try {
            files.item(outside);
            ADD_FAILURE() << "position " << outside << " was accepted";
        } catch (const base::Failure& failure) {
            EXPECT_EQ(failure.description(), base::FailureTextOf(base::KnownFailure::IndexOutOfBounds));
        }
        EXPECT_THROW(files.remove(outside), base::Failure);
    }
    EXPECT_EQ(files.count(), 2);
}

}  // namespace
}  // namespace quillbrook::platform
