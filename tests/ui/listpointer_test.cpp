/*
 * Drives the list's pointer reordering with real mouse events on the viewport of a shown Form1. A
 * click selects a row and a press on it picks the entry. Each move over another row exchanges the
 * picked entry with the entry there, and the selection follows. Moves over an equal entry, below
 * the rows, without a pick, after release or outside the viewport change nothing, and moving into
 * the top or bottom edge zone scrolls one row. ListPointerEdges cuts the list to eight and a half
 * rows to check the scroll step at a row that shows only in part.
 */
#include "platform/window.h"
#include "shownform.h"
#include "support/testports.h"
#include "ui/form1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbrook::ui {
namespace {

/// A shown window whose list holds a, b, c, d, e (or what a test fills in), driven by real mouse events.
class ListPointerMoves : public testing::ShownForm {
protected:
    QWidget* viewport() const { return list().viewport(); }
    // Row positions are 1-based, the same as the list's item and selectedPosition.
    QPoint row(int position) const { return rowCentre(position); }
    // Four pixels above the viewport's bottom, which lies below the last row when only a few
    // entries are shown.
    QPoint belowTheRows() const { return QPoint(40, viewport()->height() - 4); }

    // Every event goes to the viewport with the left button and no modifiers, at viewport
    // coordinates.
    void click(QPoint point) { QTest::mouseClick(viewport(), Qt::LeftButton, {}, point); }
    void press(QPoint point) { QTest::mousePress(viewport(), Qt::LeftButton, {}, point); }
    void moveTo(QPoint point) { QTest::mouseMove(viewport(), point); }
    void release(QPoint point) { QTest::mouseRelease(viewport(), Qt::LeftButton, {}, point); }

    const QStringList abcde{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                            QStringLiteral("d"), QStringLiteral("e")};
};

// Turns "abdec" into the one-letter entries a, b, d, e, c for comparison with entries().
QStringList texts(const char* letters) {
    QStringList list;
    for (const char* letter = letters; *letter != '\0'; ++letter) {
        list << QString(QLatin1Char(*letter));
    }
    return list;
}

// The click selects c at row 3 and the press picks it. Moving to row 4 swaps c with d (abdce),
// then row 5 swaps it with e (abdec), and the selection and drag position both end at 5.
TEST_F(ListPointerMoves, PickedEntryTravelsRowByRowAndTheSelectionFollows) {
    fill(abcde);
    click(row(3));
    press(row(3));
    moveTo(row(4));
    moveTo(row(5));
    EXPECT_EQ(entries(), texts("abdec"));
    EXPECT_EQ(list().selectedPosition(), 5);
    EXPECT_EQ(form.listPointer().dragItemPosition(), 5);
    release(row(5));
}

// Moving from row 1 straight to row 4 swaps a and d only, while b and c stay: dbcae.
TEST_F(ListPointerMoves, AJumpOverSeveralRowsExchangesOnlyTheTwo) {
    fill(abcde);
    click(row(1));
    press(row(1));
    moveTo(row(4));
    EXPECT_EQ(entries(), texts("dbcae"));
    EXPECT_EQ(list().selectedPosition(), 4);
}

// Each case starts from a cleared list. In abac the picked entry at row 1 and the entry at row 3
// are both a, so nothing is exchanged. Below the last row there is no entry to exchange with. With
// no click and a press below the rows nothing is picked, so moves over rows 2 and 1 change
// nothing.
TEST_F(ListPointerMoves, MovesThatMustChangeNothing) {
    const struct {
        const char* name;
        QStringList start;
        bool pick;  // click row 1 before pressing on it
        bool pressBelowTheRows;
        int moveOver;  // a row, or 0 for below the last row
    } cases[] = {
        {"same path as the picked one", texts("abac"), true, false, 3},
        {"below the last row", texts("abc"), true, false, 0},
        {"nothing picked", texts("abc"), false, true, 2},
    };
    for (const auto& scenario : cases) {
        list().clear();
        fill(scenario.start);
        if (scenario.pick) {
            click(row(1));
        }
        const QPoint pressPoint = scenario.pressBelowTheRows ? belowTheRows() : row(1);
        press(pressPoint);
        moveTo(scenario.moveOver == 0 ? belowTheRows() : row(scenario.moveOver));
        // Every case returns to row 1 before release, so an entry that had moved would show in the
        // comparison.
        moveTo(row(1));
        release(row(1));
        EXPECT_EQ(entries(), scenario.start) << scenario.name;
    }
}

// click() presses and releases, so the button is up again: the pointer is back to the arrow, moves
// over rows 3 and 4 exchange nothing, and listButtonDown is false.
TEST_F(ListPointerMoves, AfterReleaseMovesChangeNothingAndThePointerIsTheArrow) {
    fill(abcde);
    click(row(2));
    EXPECT_EQ(form.listPointer().listPointer(), platform::MousePointer::Arrow);
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
    moveTo(row(3));
    moveTo(row(4));
    EXPECT_EQ(entries(), abcde);
    EXPECT_FALSE(form.listPointer().listButtonDown());
}

// A press on row 1 picks it even without a prior click. With no drag.ico in the program folder the
// pointer is Custom, shown as the closed hand, and once drag.ico exists the next press shows a
// bitmap cursor. After the file is deleted, the list keeps the bitmap it loaded and row 3 is still
// picked.
TEST_F(ListPointerMoves, ItemClickShowsTheDragImageOrTheClosedHand) {
    fill(abcde);
    press(row(1));
    EXPECT_EQ(form.listPointer().listPointer(), platform::MousePointer::Custom);
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ClosedHandCursor);
    release(row(1));

    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::green);
    const QString icon = QDir(programFolder.path()).filePath(QStringLiteral("drag.ico"));
    ASSERT_TRUE(QImageWriter(icon, "ico").write(image));
    press(row(2));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::BitmapCursor);
    release(row(2));

    // Without the file the list keeps the image it already has, and picking still works.
    QFile::remove(icon);
    press(row(3));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(form.listPointer().dragItemPosition(), 3);
}

// Forty entries, /data/01.csv to /data/40.csv, overflow the viewport. A move 2 pixels above the
// viewport's bottom exchanges the picked entry with the row there and scrolls down. A move to the
// middle exchanges without scrolling, and a move 2 pixels below the top scrolls back by exactly
// one row.
TEST_F(ListPointerMoves, MovingIntoTheEdgeZonesScrollsOneRow) {
    QStringList many;
    for (int index = 1; index <= 40; ++index) {
        many << QStringLiteral("/data/%1.csv").arg(index, 2, 10, QLatin1Char('0'));
    }
    fill(many);
    QScrollBar& scroll = *list().verticalScrollBar();
    ASSERT_EQ(scroll.value(), 0);
    const QPoint bottomEdge(40, viewport()->height() - 2);
    const int bottomRow = list().hitTest(bottomEdge);
    ASSERT_GT(bottomRow, 2);

    click(row(bottomRow - 1));
    press(row(bottomRow - 1));
    moveTo(bottomEdge);
    // many is 0-based, so the entry picked at row bottomRow - 1 is many[bottomRow - 2]; it now
    // sits at bottomRow.
    EXPECT_EQ(list().item(bottomRow), many[bottomRow - 2]);
    const int scrolledTo = scroll.value();
    EXPECT_GT(scrolledTo, 0);

    // Back in the middle: exchanges go on without scrolling.
    moveTo(QPoint(40, viewport()->height() / 2));
    EXPECT_EQ(scroll.value(), scrolledTo);

    const QPoint topEdge(40, 2);
    // topRow is read before the move; the picked entry lands there while the view steps back one
    // row.
    const int topRow = list().hitTest(topEdge);
    moveTo(topEdge);
    EXPECT_EQ(list().item(topRow), many[bottomRow - 2]);
    EXPECT_EQ(scroll.value(), scrolledTo - 1);
    release(topEdge);
}

/// Forty entries in a list cut to show some whole rows and half of the next one.
class ListPointerEdges : public ListPointerMoves {
protected:
    // Resizes the list to its frame and header (list height minus viewport height) plus 8.5 rows;
    // with 20-pixel rows, for example, the viewport becomes 170 pixels. processEvents lets the
    // viewport take its new size, so the hit test one pixel above the bottom falls on row 9, which
    // shows in part.
    void SetUp() override {
        ListPointerMoves::SetUp();
        for (int index = 1; index <= 40; ++index) {
            many << QStringLiteral("/data/%1.csv").arg(index, 2, 10, QLatin1Char('0'));
        }
        fill(many);
        const int rowHeight = list().visualRect(list().model().index(0, 0)).height();
        const int aroundRows = list().height() - viewport()->height();
        list().resize(list().width(), aroundRows + 8 * rowHeight + rowHeight / 2);
        QCoreApplication::processEvents();
        ASSERT_EQ(list().hitTest(QPoint(40, viewport()->height() - 1)), 9) << "the ninth row shows in part";
    }
    QScrollBar& scroll() const { return *list().verticalScrollBar(); }

    QStringList many;
};

// Picking row 8 and moving into the lower zone scrolls by exactly one row, even though row 9 is
// only half shown. The next move, one pixel to the right, finds the tenth entry under the pointer
// and scrolls again. Entry 08 ends at position 10, and entries 09 and 10 move back one each.
TEST_F(ListPointerEdges, ScrollStepIsOneRowEvenWhenTheEdgeRowShowsInPart) {
    click(row(8));
    press(row(8));
    const QPoint lowerZone(40, viewport()->height() - 2);
    moveTo(lowerZone);
    EXPECT_EQ(scroll().value(), 1);
    // The rows moved up by one under the pointer: the next step reaches the tenth entry, the neighbour.
    moveTo(lowerZone + QPoint(1, 0));
    EXPECT_EQ(scroll().value(), 2);
    release(lowerZone);

    QStringList expected = many;
    expected.move(7, 9);  // the picked entry travelled two rows; the two it passed moved back by one
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(list().selectedPosition(), 10);
}

// With the view scrolled to 5, each point lies outside the viewport: 6 pixels below or above it
// over rows hidden by scrolling, or 6 pixels left of row 8. None may exchange entries or scroll,
// and each pass re-picks row 7 from the unchanged list.
TEST_F(ListPointerEdges, PointsOutsideTheListChangeNothing) {
    scroll().setValue(5);
    const int below = viewport()->height() + 6;
    const struct {
        const char* name;
        QPoint point;
    } outside[] = {
        {"below, over a hidden row", QPoint(40, below)},
        {"above, over a hidden row", QPoint(40, -6)},
        {"left of a shown row", QPoint(-6, row(8).y())},
    };
    for (const auto& place : outside) {
        click(row(7));
        press(row(7));
        moveTo(place.point);
        release(place.point);
        EXPECT_EQ(entries(), many) << place.name;
        EXPECT_EQ(scroll().value(), 5) << place.name;
    }
}

}  // namespace
}  // namespace quillbrook::ui
