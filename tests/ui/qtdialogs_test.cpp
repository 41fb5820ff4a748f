/*
 * Tests the Qt-backed dialogs: line-end normalising for displayed text, conversion of
 * Windows-style filter strings to Qt name filters, message boxes by style, and the open-file
 * dialog. Modal dialogs are answered by a zero-delay QTimer callback. It runs once the dialog's
 * own event loop has started and reaches the dialog through QApplication::activeModalWidget.
 */
#include "ui/qtdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace quillbrook::ui {
namespace {

// A \r\n pair, a lone \r and a lone \n each become one \n, so \r\r gives two breaks.
TEST(QtDialogs, EveryLineEndIsOneLineBreak) {
    EXPECT_EQ(DisplayLineBreaks(QStringLiteral("a\r\nb\rc\nd\r\re")), QStringLiteral("a\nb\nc\nd\n\ne"));
}

// Each filter keeps its full caption and gets Qt patterns appended in parentheses. *.* becomes *
// so names without a dot match, and a filter with no patterns gets (*).
TEST(QtDialogs, WindowsFiltersKeepTheirCaptionAndMatchEveryNameForStarDotStar) {
    const QStringList windows{QStringLiteral("CSV Files (*.csv)"), QStringLiteral("Text Files (*.txt)"),
                              QStringLiteral("All Files (*.*)"), QStringLiteral("Several (*.a *.*)"),
                              QStringLiteral("No patterns")};
    const QStringList qt = QtNameFilters(windows);
    EXPECT_EQ(
        qt, QStringList({QStringLiteral("CSV Files (*.csv) (*.csv)"),
                         QStringLiteral("Text Files (*.txt) (*.txt)"), QStringLiteral("All Files (*.*) (*)"),
                         QStringLiteral("Several (*.a *.*) (*.a *)"), QStringLiteral("No patterns (*)")}));

    // The dialog shows the captions as written, and "All Files (*.*)" lists a name without a dot.
    QFileDialog dialog;
    // The non-native dialog provides fileTypeCombo and the QFileSystemModel found below.
    // HideNameFilterDetails makes the combo drop the appended Qt patterns, so only the Windows
    // caption is shown.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(qt);
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->itemText(0), QStringLiteral("CSV Files (*.csv)"));
    EXPECT_EQ(types->itemText(2), QStringLiteral("All Files (*.*)"));
    dialog.selectNameFilter(qt[2]);
    const auto* files = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->nameFilters(), QStringList{QStringLiteral("*")});
}

// What the box showed, captured while it is up and before it is answered.
struct Shown {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

/// Shows one box and answers it with the given button once it is up.
std::pair<Shown, platform::MessageAnswer> showAndAnswer(int style, QMessageBox::StandardButton answer) {
    // The callback captures shown by reference and runs inside messageBox's modal loop, so shown
    // is filled before messageBox returns.
    Shown shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = {box->text(), box->windowTitle(), box->icon(), box->standardButtons()};
        box->button(answer)->click();
    });
    QtDialogs dialogs;
    const platform::MessageAnswer result =
        dialogs.messageBox(QStringLiteral("first\r\rsecond <b>x</b>"), style, QStringLiteral("Quillbrook"));
    return {shown, result};
}

// Every style must show text whose \r\r became two line breaks and whose tags stay literal
// characters. Exclamation adds the warning icon, YesNo gives Yes and No, and the pressed button
// maps to the returned answer.
TEST(QtDialogs, StylesGiveTheirButtonsAndIconsAndTheTextStaysPlain) {
    const struct {
        int style;
        QMessageBox::StandardButton press;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        platform::MessageAnswer answer;
    } cases[] = {
        {platform::MessageStyle::OkOnly, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok,
         platform::MessageAnswer::Ok},
        {platform::MessageStyle::Exclamation, QMessageBox::Ok, QMessageBox::Warning, QMessageBox::Ok,
         platform::MessageAnswer::Ok},
        {platform::MessageStyle::YesNo, QMessageBox::No, QMessageBox::NoIcon,
         QMessageBox::Yes | QMessageBox::No, platform::MessageAnswer::No},
        {platform::MessageStyle::YesNo, QMessageBox::Yes, QMessageBox::NoIcon,
         QMessageBox::Yes | QMessageBox::No, platform::MessageAnswer::Yes},
    };
    for (const auto& row : cases) {
        const auto [shown, answer] = showAndAnswer(row.style, row.press);
        EXPECT_EQ(shown.text, QStringLiteral("first\n\nsecond <b>x</b>"));
        EXPECT_EQ(shown.title, QStringLiteral("Quillbrook"));
        EXPECT_EQ(shown.icon, row.icon) << row.style;
        EXPECT_EQ(shown.buttons, row.buttons) << row.style;
        EXPECT_EQ(answer, row.answer) << row.style;
    }
}

// The dialog asks for existing files, yet a path selected in code and then accepted is returned
// even though that file was never created. The callback reads the title, the filter captions and
// the file mode before accepting.
TEST(QtDialogs, OpenDialogShowsTitleAndFiltersAndTakesATypedNameThatDoesNotExist) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("typed later.csv"));
    QString title;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        // What the user reads in the file-type box.
        if (const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            for (int index = 0; index < types->count(); ++index) {
                filters << types->itemText(index);
            }
        }
        mode = dialog->fileMode();
        dialog->setDirectory(folder.path());
        dialog->selectFile(missing);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const QStringList all{QStringLiteral("CSV Files (*.csv)"), QStringLiteral("Text Files (*.txt)"),
                          QStringLiteral("All Files (*.*)")};
    QtDialogs dialogs;
    const QStringList chosen = dialogs.openFileNames(QStringLiteral("Add File(s)"), all);
    EXPECT_EQ(title, QStringLiteral("Add File(s)"));
    EXPECT_EQ(filters, all);
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    EXPECT_EQ(chosen, QStringList{missing});
}

}  // namespace
}  // namespace quillbrook::ui
