/*
 * Checks the main window Form1 against its designed look and behaviour. It covers each control's
 * kind, caption, rectangle and font against the Layout table, and the tab order, fixed white
 * window, list settings, progress text and keyboard presses. It also covers the table options
 * menu, accessible names, closing during a running command, and the pointer shown while hovering.
 * Most tests build a fresh Form1 and look up controls by object name or accessor. Some tests
 * attach TestPorts fakes first, so settings writes and message boxes can be counted. The HoverRule
 * fixture shows the window and waits until it is exposed, so synthetic mouse moves reach the
 * controls.
 */
#include "ui/form1.h"

#include "platform/qtshell.h"
#include "platform/window.h"
#include "support/testports.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbrook::ui {
namespace {

using platform::MousePointer::Custom;
using platform::MousePointer::Default;
using platform::MousePointer::Hourglass;

// One designed control: the object name to find, the exact meta-object class name, the caption
// read by captionOf, the rectangle relative to the control's parent, and the point size. Option1
// and Option2 sit inside Frame2, so their rectangles are frame-relative: Option2 ends at 43+17=60,
// inside Frame2's height of 70.
struct ControlRow {
    const char* name;
    const char* kind;  // Qt class the control is made of
    QString caption;
    QRect pixels;
    double pointSize;
};

// Twips divided by 15, rounded: the designed layout as it must appear on a 96 dpi screen.
const ControlRow Layout[] = {
    {"PushButton5", "QPushButton", QStringLiteral("Help"), {8, 8, 520, 27}, 11.25},
    {"ListView1", "quillbrook::ui::FileListView", QString(), {8, 42, 520, 169}, 9},
    {"PushButton1", "QPushButton", QStringLiteral("Add CSV File(s)"), {8, 217, 256, 27}, 11.25},
    {"PushButton4",
     "QPushButton",
     QStringLiteral("Add All CSV File(s) In Folder"),
     {272, 217, 256, 27},
     11.25},
    {"PushButton6", "QPushButton", QStringLiteral("Clear List"), {8, 251, 256, 27}, 11.25},
    {"PushButton7", "QPushButton", QStringLiteral("Load Sample/Example Files"), {272, 251, 256, 27}, 11.25},
    {"Frame2", "QGroupBox", QStringLiteral("Import Options"), {8, 282, 520, 70}, 9},
    {"Option1", "QRadioButton", QStringLiteral("Import all CSV files to one sheet"), {16, 20, 217, 17}, 9},
    {"Option2",
     "QRadioButton",
     QStringLiteral("Import each CSV file to a separate sheet"),
     {16, 43, 297, 17},
     9},
    {"PushButton2", "QPushButton", QStringLiteral("Start Importing"), {8, 361, 520, 27}, 11.25},
    {"ProgressBar1", "QProgressBar", QStringLiteral("Progress Bar"), {8, 395, 520, 27}, 9},
};

// Reads the caption the way each Qt class stores it: text for push and radio buttons, the title
// for the group box, and the displayed text for the progress bar. The list view falls through to
// an empty string, which matches its null caption in Layout.
QString captionOf(const QWidget& control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        return button->text();
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(&control)) {
        return frame->title();
    }
    if (const auto* bar = qobject_cast<const QProgressBar*>(&control)) {
        return bar->text();
    }
    return {};
}

TEST(Form1, EveryControlHasItsDesignedKindCaptionGeometryAndFont) {
    Form1 form(QStringLiteral("/nonexistent"));
    for (const ControlRow& row : Layout) {
        SCOPED_TRACE(row.name);
        const auto* control = form.findChild<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_NE(control, nullptr);
        // Class names are compared as strings, so a subclass of QPushButton would fail here even
        // though qobject_cast would accept it.
        EXPECT_STREQ(control->metaObject()->className(), row.kind);
        EXPECT_EQ(captionOf(*control), row.caption);
        EXPECT_EQ(control->geometry(), row.pixels);
        EXPECT_EQ(control->font().family(), QStringLiteral("Arial"));
        EXPECT_DOUBLE_EQ(control->font().pointSizeF(), row.pointSize);
        EXPECT_EQ(control->font().weight(), QFont::Bold);
    }
}

// Raises the application font to 20 points before building the form. RestoreFont puts the original
// font back in its destructor, even when an assertion returns early, so later tests see the usual
// font.
TEST(Form1, ALargeSystemFontMovesNothingAndEveryCaptionStillFits) {
    struct RestoreFont {
        QFont system = QApplication::font();
        ~RestoreFont() { QApplication::setFont(system); }
    } restore;
    QFont large = restore.system;
    large.setPointSizeF(20);
    QApplication::setFont(large);
    Form1 form(QStringLiteral("/nonexistent"));
    // ensurePolished applies style and font propagation now, so an inherited application font
    // would show before the checks.
    form.ensurePolished();
    for (const ControlRow& row : Layout) {
        SCOPED_TRACE(row.name);
        const auto* control = form.findChild<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_NE(control, nullptr);
        // Geometry and point size must stay at the designed values, so neither may follow the
        // 20-point application font.
        EXPECT_EQ(control->geometry(), row.pixels);
        EXPECT_DOUBLE_EQ(control->font().pointSizeF(), row.pointSize);
        const QFontMetrics metrics(control->font());
        int room = control->width();
        // A radio button's text starts after its round indicator and the label spacing, so both
        // style metrics are taken off the width before measuring. Other controls use their whole
        // width.
        if (qobject_cast<const QRadioButton*>(control) != nullptr) {
            room -= control->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                    control->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
        }
        // The caption's width in the control's own font must fit the room, and one line's height
        // must fit the control, e.g. 27 pixels for a push button.
        EXPECT_LE(metrics.horizontalAdvance(row.caption), room);
        EXPECT_LE(metrics.height(), control->height());
    }
}

// Walks the focus chain once round from the list, keeping only the first sight of each expected
// name; other widgets in the chain are skipped. Option2 comes before Option1, and Help comes last.
TEST(Form1, TabOrderRunsFromTheListToHelp) {
    Form1 form(QStringLiteral("/nonexistent"));
    const QStringList expected{
        QStringLiteral("ListView1"),   QStringLiteral("PushButton1"), QStringLiteral("PushButton4"),
        QStringLiteral("PushButton6"), QStringLiteral("PushButton7"), QStringLiteral("Frame2"),
        QStringLiteral("Option2"),     QStringLiteral("Option1"),     QStringLiteral("ProgressBar1"),
        QStringLiteral("PushButton2"), QStringLiteral("PushButton5")};
    QStringList order;
    QWidget* widget = form.listView1();
    do {
        if (expected.contains(widget->objectName()) && !order.contains(widget->objectName())) {
            order << widget->objectName();
        }
        widget = widget->nextInFocusChain();
    } while (widget != form.listView1());
    EXPECT_EQ(order, expected);
}

TEST(Form1, WindowIsFixedWhiteWithoutMaximiseAndInItsDesignState) {
    Form1 form(QStringLiteral("/nonexistent"));
    // Equal minimum and maximum sizes make the window unresizable. 536 by 430 leaves an 8-pixel
    // margin past the widest control (8+520=528) and below the progress bar (395+27=422).
    EXPECT_EQ(form.minimumSize(), QSize(536, 430));
    EXPECT_EQ(form.maximumSize(), QSize(536, 430));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(form.font().family(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(form.font().pointSizeF(), 9);
    EXPECT_EQ(form.font().weight(), QFont::Bold);
    // The form, the frame and both options are each checked on their own background role.
    for (const QWidget* white :
         {static_cast<QWidget*>(&form), static_cast<QWidget*>(form.frame2()),
          static_cast<QWidget*>(form.option1()), static_cast<QWidget*>(form.option2())}) {
        EXPECT_EQ(white->palette().color(white->backgroundRole()), QColor(Qt::white))
            << white->objectName().toStdString();
    }
    // Qt paints a child widget's palette background only when autoFillBackground is set, so
    // without it the frame's white would not show.
    EXPECT_TRUE(form.autoFillBackground());
    EXPECT_TRUE(form.frame2()->autoFillBackground());
    EXPECT_EQ(form.pushButton2()->palette().color(QPalette::Button), QColor(Qt::white));
    // The one-sheet option starts checked and the separate-sheet option unchecked.
    EXPECT_TRUE(form.option1()->isChecked());
    EXPECT_FALSE(form.option2()->isChecked());
    EXPECT_EQ(form.progressBar1()->minimum(), 0);
    EXPECT_EQ(form.progressBar1()->maximum(), 100);
    EXPECT_EQ(form.listView1()->toolTip(),
              QStringLiteral(
                  "Drag and drop files here. Double-click item to remove it. Move | line to right and out "
                  "of window to reveal full names."));
    // Before anything sets it, the form's pointer is Default.
    EXPECT_EQ(form.mousePointer(), Default);
}

// The list allows one chosen row, never edits or sorts, and starts no Qt drag of its own. Its
// viewport still takes drops, while reordering is left to the form's pointer handling.
TEST(Form1, ListIsASingleSelectionReportViewWithoutEditingSortingOrItsOwnDrag) {
    Form1 form(QStringLiteral("/nonexistent"));
    const FileListView& list = *form.listView1();
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(list.isSortingEnabled());
    EXPECT_FALSE(list.dragEnabled());
    EXPECT_TRUE(list.viewport()->acceptDrops());
    EXPECT_FALSE(list.rootIsDecorated());
}

// The text holds the QProgressBar format codes %p, %v and %m, and the bar must show them as
// written instead of substituting the percentage, value or maximum. A fractional value is rounded:
// 42.5 becomes 43.
TEST(Form1, ProgressTextIsShownLiterallyEvenWithPercentSigns) {
    Form1 form(QStringLiteral("/nonexistent"));
    form.setProgressText(QStringLiteral("Processing: 100%p %v %m.csv"));
    form.setProgressValue(42.5);
    EXPECT_EQ(form.progressBar1()->text(), QStringLiteral("Processing: 100%p %v %m.csv"));
    EXPECT_EQ(form.progressBar1()->value(), 43);
}

// Space, Return and keypad Enter, which arrives as Key_Enter with KeypadModifier, must each press
// the focused button once, giving three presses.
TEST(Form1, EnterPressesAButtonAndSelectsAnOptionAsSpaceDoes) {
    Form1 form(QStringLiteral("/nonexistent"));
    int presses = 0;
    form.setCommand(*form.pushButton5(), [&] { ++presses; });
    form.show();
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        QTest::keyClick(form.pushButton5(), key);
    }
    QTest::keyClick(form.pushButton5(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(presses, 3);

    // Return on Option2 selects it, and the exclusive pair clears Option1.
    QTest::keyClick(form.option2(), Qt::Key_Return);
    EXPECT_TRUE(form.option2()->isChecked());
    EXPECT_FALSE(form.option1()->isChecked());
}

// A lowercase true for SourceColumn is stored before attach, so attach must read it into
// tableOptions. Reading writes nothing, and headerOnce stays false with no stored value.
TEST(Form1, TableOptionsMenuComesFromTheKeyboardAndRemembersItsChecksUnderNewKeys) {
    Form1 form(QStringLiteral("/nonexistent"));
    testing::TestPorts test(form);
    test.settings.set(platform::SettingKey::SourceColumn, QStringLiteral("true"));
    form.attach(test.ports);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(test.settings.writes.empty()) << "restoring the options writes nothing";
    EXPECT_FALSE(form.tableOptions().headerOnce);
    EXPECT_TRUE(form.tableOptions().sourceColumn);

    // The menu holds exactly these two checkable actions in order, and its accessible name is
    // TableOptionsMenuTitle.
    QMenu* menu = form.tableOptionsMenu();
    QStringList captions;
    for (QAction* action : menu->actions()) {
        EXPECT_TRUE(action->isCheckable());
        captions << action->text();
    }
    EXPECT_EQ(captions, QStringList({"Keep one header row", "Add a Source column"}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(menu)->text(QAccessible::Name), TableOptionsMenuTitle());

    // The menu key on the list and Shift+F10 on an option (which passes it to its frame) open the menu.
    const std::vector<std::pair<QWidget*, QKeyCombination>> openers{
        {form.listView1(), QKeyCombination(Qt::Key_Menu)},
        {form.option1(), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}};
    // Each opener takes focus, gets the key, and waits for the menu to appear. The menu is then
    // hidden, so the next opener starts from a closed menu.
    for (const auto& [control, keys] : openers) {
        control->setFocus();
        QTest::keyClick(control, keys.key(), keys.keyboardModifiers());
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }))
            << control->objectName().toStdString();
        menu->hide();
    }

    // Triggering the first action turns headerOnce on and stores it at once as the single write
    // HeaderOnce=True; the unchanged option is not written.
    menu->actions().front()->trigger();
    EXPECT_TRUE(form.tableOptions().headerOnce);
    EXPECT_EQ(
        test.settings.writes,
        (std::vector<std::pair<QString, QString>>{{QStringLiteral("HeaderOnce"), QStringLiteral("True")}}));
}

// The window title becomes the form's accessible name. The list takes its name from its one column
// header and its description from its tooltip.
TEST(Form1, AssistiveTechnologySeesAWindowWithNamedControlsAndTheProgressText) {
    Form1 form(QStringLiteral("/nonexistent"));
    form.setWindowTitle(QStringLiteral("Quillbrook"));
    form.listView1()->addColumnHeader(QStringLiteral("CSV Files"));
    const auto accessible = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); };

    ASSERT_NE(accessible(&form), nullptr);
    EXPECT_EQ(accessible(&form)->role(), QAccessible::Window);
    EXPECT_EQ(accessible(&form)->text(QAccessible::Name), QStringLiteral("Quillbrook"));

    QAccessibleInterface* list = accessible(form.listView1());
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("CSV Files"));
    EXPECT_EQ(list->text(QAccessible::Description), form.listView1()->toolTip());

    // Any control reachable by Tab must have a non-empty accessible name, whatever its kind.
    for (QWidget* control : form.findChildren<QWidget*>()) {
        if (control->focusPolicy() & Qt::TabFocus) {
            EXPECT_FALSE(accessible(control)->text(QAccessible::Name).isEmpty())
                << control->objectName().toStdString();
        }
    }

    // Before any progress text, the bar's name and description are both its caption;
    // setProgressText then changes the description.
    QAccessibleInterface* bar = accessible(form.progressBar1());
    EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Progress Bar"));
    EXPECT_EQ(bar->text(QAccessible::Description), QStringLiteral("Progress Bar"));
    form.setProgressText(QStringLiteral("Processing: /data/a.csv"));
    EXPECT_EQ(bar->text(QAccessible::Description), QStringLiteral("Processing: /data/a.csv"));
}

// The command loops forever, yielding to the shell on each pass, and closes the form on the third
// pass. The unload handler runs once and abandons the shell, so the next yield must leave the
// command. passes therefore stays at 3 and the click returns, and no message box may appear on the
// way out.
TEST(Form1, ClosingEndsACommandInProgressAtItsNextYieldWithoutBoxes) {
    Form1 form(QStringLiteral("/nonexistent"));
    testing::TestPorts test(form);
    form.attach(test.ports);
    platform::QtShell shell;
    int unloads = 0;
    form.setUnloadHandler([&] {
        ++unloads;
        shell.abandon();
    });
    form.show();
    int passes = 0;
    form.setCommand(*form.pushButton2(), [&] {
        for (;;) {
            if (++passes == 3) {
                form.close();
            }
            shell.yield();
        }
    });
    QTest::mouseClick(form.pushButton2(), Qt::LeftButton);
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(test.dialogs.boxes.empty());
}

// Shows the form and waits for it to be exposed before each test, so QTest mouse moves produce the
// enter and leave events that the pointer rule reacts to.
class HoverRule : public ::testing::Test {
protected:
    void SetUp() override {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // Moves to the control's centre, given in the control's own coordinates.
    void moveOver(QWidget* control) { QTest::mouseMove(control, control->rect().center()); }

    Form1 form{QStringLiteral("/nonexistent")};
};

// Each button sets the Custom pointer, drawn as a pointing hand when no image is loaded, and
// moving to Frame2 returns to Default. In the second loop each move starts from a button, so a
// switch back to Default is seen.
TEST_F(HoverRule, ButtonsShowTheCustomPointerAndEverythingElseTheDefault) {
    for (QPushButton* button : {form.pushButton1(), form.pushButton2(), form.pushButton4(),
                                form.pushButton5(), form.pushButton6(), form.pushButton7()}) {
        moveOver(button);
        EXPECT_EQ(form.mousePointer(), Custom) << button->objectName().toStdString();
        EXPECT_EQ(form.cursor().shape(), Qt::PointingHandCursor);
        moveOver(form.frame2());
        EXPECT_EQ(form.mousePointer(), Default);
    }
    for (QWidget* other : {static_cast<QWidget*>(form.option1()), static_cast<QWidget*>(form.option2()),
                           form.listView1()->viewport()}) {
        moveOver(form.pushButton5());
        moveOver(other);
        EXPECT_EQ(form.mousePointer(), Default) << other->objectName().toStdString();
    }
    moveOver(form.pushButton5());
    // Point 2,2 lies in the form's margin, above and left of every control, since the controls
    // start at 8,8.
    QTest::mouseMove(&form, QPoint(2, 2));
    EXPECT_EQ(form.mousePointer(), Default);
}

// Once Hourglass is set, hovering buttons, the frame or the list does not replace it, and the form
// shows the wait cursor.
TEST_F(HoverRule, HourglassStaysWhereverThePointerGoes) {
    form.setMousePointer(Hourglass);
    for (QWidget* control : {static_cast<QWidget*>(form.pushButton1()), static_cast<QWidget*>(form.frame2()),
                             form.listView1()->viewport(), static_cast<QWidget*>(form.pushButton2())}) {
        moveOver(control);
        EXPECT_EQ(form.mousePointer(), Hourglass);
    }
    EXPECT_EQ(form.cursor().shape(), Qt::WaitCursor);
}

// A loaded image replaces the pointing hand as the Custom pointer: the form's cursor becomes a
// bitmap with the 3,1 hot spot given to QCursor.
TEST_F(HoverRule, LoadedImageIsTheCustomPointer) {
    QPixmap hand(16, 16);
    hand.fill(Qt::red);
    form.setMouseIcon(QCursor(hand, 3, 1));
    moveOver(form.pushButton6());
    EXPECT_EQ(form.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(form.cursor().hotSpot(), QPoint(3, 1));
}

}  // namespace
}  // namespace quillbrook::ui
