/*
 * Tests Form_Load against a temporary program folder and test ports. A fresh start dresses the
 * window, records the samples once and creates the spreadsheet application. Saved option values
 * pick the import mode. A skin file, a pointer image, a failing settings write and a failing
 * spreadsheet creation each change what the window gets or which box is shown. A failing step is
 * reported in an error box naming Form_Load and start-up goes on, except when spreadsheet creation
 * fails, which makes Form_Load return false. TitleFromProductName and ReadTruthValue are tested on
 * their own at the end.
 */
#include "app/startup.h"

#include "import/excelhelpers.h"
#include "platform/apptitle.h"
#include "platform/errorbox.h"
#include "support/testports.h"
#include "text/regularfile.h"
#include "ui/form1.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillbrook::app {
namespace {

using platform::MousePointer::Custom;
using testing::TestPorts;

// Builds the exact error-box text Form_Load gives for a failure at the given handler line.
QString loadFailureText(int line, const QString& description) {
    return platform::ErrorBoxText(description, platform::HandlerLocation::Form_Load(), line);
}

/// A 16 x 16 cursor file whose hot spot is (3, 1).
QByteArray cursorFile() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    EXPECT_TRUE(writer.write(image));
    // An icon file starts with a 6-byte header whose bytes 2 and 3 hold its type, and the first
    // directory entry follows at offset 6, hence the offsets below. A cursor uses that entry's
    // planes and bit-count fields for its hot spot.
    auto* data = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian<quint16>(2, data + 2);      // a cursor, not an icon
    qToLittleEndian<quint16>(3, data + 6 + 4);  // hot spot x where an icon keeps its planes
    qToLittleEndian<quint16>(1, data + 6 + 6);  // hot spot y where an icon keeps its bit count
    return bytes;
}

class FormLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        form.attach(test.ports);
        // Cleared so that each test sees Form_Load set the application title itself.
        platform::SetApplicationTitle(QString());
    }

    void writeFile(const QString& relative, const QByteArray& content) {
        const QString path = folder.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    bool load() { return Form_Load(form, test.ports, folder.path()); }

    QTemporaryDir folder;
    // Declared after folder, which gives its path, and before test, whose ports are built over it;
    // members are constructed in this order.
    ui::Form1 form{folder.path()};
    TestPorts test{form};
};

TEST_F(FormLoad, FreshSettingsDressTheWindowAndKeepTheDesignedMode) {
    ASSERT_TRUE(load());
    EXPECT_TRUE(test.dialogs.boxes.empty());
    // Form_Load does not show the window.
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quillbrook"));
    EXPECT_FALSE(form.windowIcon().isNull());
    EXPECT_EQ(platform::ApplicationTitle(), QStringLiteral("Quillbrook"));
    EXPECT_EQ(form.listView1()->model().headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("CSV Files"));
    EXPECT_EQ(form.listView1()->model().columnCount(), 1);
    EXPECT_EQ(form.listView1()->header()->sectionSize(0), 467);
    EXPECT_EQ(form.listView1()->count(), 0);
    EXPECT_TRUE(form.option1()->isChecked());
    EXPECT_FALSE(form.option2()->isChecked());
    // Only the sample record is written; the import mode stays unsaved.
    ASSERT_EQ(test.settings.writes.size(), 1u);
    EXPECT_EQ(test.settings.writes[0].first, QStringLiteral("Snapshot"));
    EXPECT_EQ(test.excel.createCalls, 1);
}

struct ModeCase {
    const char* name;
    QString savedOption1;  // null: never saved
    QString savedOption2;
    bool option1;
    bool option2;
    std::vector<std::pair<QString, QString>> writes;
};

class RestoredMode : public FormLoad, public ::testing::WithParamInterface<ModeCase> {};

// In these cases both keys are saved as False and True exactly when option 2 ends up selected, and
// nothing is written otherwise. Any nonzero number counts as true, and letter case is ignored.
TEST_P(RestoredMode, SelectsFromTheTruthValuesAndSavesOnlyANewSelection) {
    const ModeCase& mode = GetParam();
    if (!mode.savedOption1.isNull()) {
        test.settings.set(platform::SettingKey::Option1, mode.savedOption1);
    }
    if (!mode.savedOption2.isNull()) {
        test.settings.set(platform::SettingKey::Option2, mode.savedOption2);
    }
    // A stored sample record keeps Form_Load from recording again, so writes holds only the mode
    // keys.
    test.settings.set(platform::SettingKey::Snapshot, QStringLiteral("recorded"));
    ASSERT_TRUE(load());
    EXPECT_TRUE(test.dialogs.boxes.empty());
    EXPECT_EQ(form.option1()->isChecked(), mode.option1);
    EXPECT_EQ(form.option2()->isChecked(), mode.option2);
    EXPECT_EQ(test.settings.writes, mode.writes);
}

const std::vector<std::pair<QString, QString>> SecondModeWrites{
    {QStringLiteral("Option1"), QStringLiteral("False")},
    {QStringLiteral("Option2"), QStringLiteral("True")}};

INSTANTIATE_TEST_SUITE_P(
    Settings, RestoredMode,
    ::testing::Values(
        ModeCase{"NothingSaved", QString(), QString(), true, false, {}},
        ModeCase{"SavedOption2", QStringLiteral("False"), QStringLiteral("True"), false, true,
                 SecondModeWrites},
        ModeCase{"BothTrueSecondWins", QStringLiteral("True"), QStringLiteral("True"), false, true,
                 SecondModeWrites},
        ModeCase{"BothFalseNeither", QStringLiteral("False"), QStringLiteral("False"), false, false, {}},
        ModeCase{"AnyLetterCase", QStringLiteral("tRUE"), QStringLiteral("fAlSe"), true, false, {}},
        ModeCase{"Numbers", QStringLiteral("0"), QStringLiteral("-1"), false, true, SecondModeWrites}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST_F(FormLoad, BadOption1IsReportedAtLine132AndTheWindowStillOpens) {
    // Option1 cannot be read as a truth value, so the mismatch is reported and option 1, the
    // designed mode, stays selected even though Option2 reads as false.
    test.settings.set(platform::SettingKey::Option1, QStringLiteral("maybe"));
    test.settings.set(platform::SettingKey::Option2, QStringLiteral("0"));
    ASSERT_TRUE(load());
    ASSERT_EQ(test.dialogs.boxes.size(), 1u);
    EXPECT_EQ(test.dialogs.boxes[0].text, loadFailureText(132, QStringLiteral("Type mismatch")));
    EXPECT_EQ(test.dialogs.boxes[0].style, platform::MessageStyle::Exclamation);
    EXPECT_TRUE(form.option1()->isChecked());
    EXPECT_FALSE(form.option2()->isChecked());
}

TEST_F(FormLoad, SkinTurnsWindowFrameAndOptionsButtonFaceAndAppliesTheStyleSheet) {
    const QByteArray sheet = "QPushButton { color: rgb(10, 20, 30); }";
    writeFile(QStringLiteral("x/o.cjs"), sheet);
    ASSERT_TRUE(load());
    // With a skin, the window, the frame and both options take the palette's button face, the
    // first button's face is white, and the file's bytes become the style sheet as Latin-1.
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    for (const QWidget* control :
         {static_cast<QWidget*>(&form), static_cast<QWidget*>(form.frame2()),
          static_cast<QWidget*>(form.option1()), static_cast<QWidget*>(form.option2())}) {
        EXPECT_EQ(control->palette().color(control->backgroundRole()), buttonFace)
            << control->objectName().toStdString();
    }
    EXPECT_EQ(form.pushButton1()->palette().color(QPalette::Button), QColor(Qt::white));
    EXPECT_EQ(form.styleSheet(), QString::fromLatin1(sheet));
    EXPECT_TRUE(test.dialogs.boxes.empty());
}

TEST_F(FormLoad, WithoutASkinFileTheWindowStaysWhite) {
    // A folder in the skin file's place is no skin file.
    QDir(folder.path()).mkpath(QStringLiteral("x/o.cjs"));
    ASSERT_TRUE(load());
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(form.frame2()->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(form.styleSheet().isEmpty());
    EXPECT_TRUE(test.dialogs.boxes.empty());
}

TEST_F(FormLoad, PointerImageBecomesTheCustomPointerWithItsHotSpot) {
    writeFile(QStringLiteral("HAND-M.CUR"), cursorFile());
    ASSERT_TRUE(load());
    EXPECT_TRUE(test.dialogs.boxes.empty());
    form.setMousePointer(Custom);
    EXPECT_EQ(form.cursor().shape(), Qt::BitmapCursor);
    // The hot spot written into the cursor file carries through to the custom pointer.
    EXPECT_EQ(form.cursor().hotSpot(), QPoint(3, 1));
}

TEST_F(FormLoad, WithoutAPointerImageTheCustomPointerIsTheHand) {
    ASSERT_TRUE(load());
    EXPECT_TRUE(test.dialogs.boxes.empty());
    form.setMousePointer(Custom);
    EXPECT_EQ(form.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(FormLoad, CorruptPointerImageIsReportedAtLine106AndStartUpGoesOn) {
    // Bytes that are no image fail to load. The box is checked only for its location part, and the
    // title set earlier stays.
    writeFile(QStringLiteral("HAND-M.CUR"), QByteArray("not an image at all"));
    ASSERT_TRUE(load());
    ASSERT_EQ(test.dialogs.boxes.size(), 1u);
    EXPECT_TRUE(test.dialogs.boxes[0].text.contains(
        QStringLiteral("\r\nin Pindrel2021/08/31.Form1.Form_Load at line 106\r\r")));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quillbrook"));
    form.setMousePointer(Custom);
    EXPECT_EQ(form.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(FormLoad, FifoInThePointerImagesPlaceIsRefusedAtLine106AndStartUpGoesOn) {
    const QString fifo = folder.filePath(QStringLiteral("HAND-M.CUR"));
    // A FIFO in the pointer file's place is refused as not a regular file, described as "a FIFO",
    // and the load goes on.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(load());
    ASSERT_EQ(test.dialogs.boxes.size(), 1u);
    EXPECT_EQ(test.dialogs.boxes[0].text,
              loadFailureText(106, text::NotRegularFileText(fifo, QStringLiteral("a FIFO"))));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quillbrook"));
}

TEST_F(FormLoad, FailingSampleRecordIsReportedAtLine108AndStartUpGoesOn) {
    // The fake store refuses writes, and the recording failure is reported as a read-only file
    // system; the list's column is set up all the same.
    test.settings.failWrites = true;
    ASSERT_TRUE(load());
    ASSERT_EQ(test.dialogs.boxes.size(), 1u);
    EXPECT_EQ(test.dialogs.boxes[0].text, loadFailureText(108, QStringLiteral("Read-only file system")));
    EXPECT_EQ(form.listView1()->model().columnCount(), 1);
}

TEST_F(FormLoad, RecordedSamplesAreNotRecordedAgain) {
    // A stored record, here two codes, stops a second recording.
    test.settings.set(platform::SettingKey::Snapshot, QStringLiteral("\x01\x7f"));
    ASSERT_TRUE(load());
    EXPECT_TRUE(test.settings.writes.empty());
}

TEST_F(FormLoad, FailingSpreadsheetCreationShowsTheNumberedMessageAndEndsTheProgram) {
    test.excel.canCreate = false;
    // False tells the caller to end the program; the window was never shown.
    EXPECT_FALSE(load());
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(test.dialogs.boxes.size(), 1u);
    EXPECT_EQ(test.dialogs.boxes[0].text, import::ExcelNotInstalledText());
    EXPECT_EQ(test.dialogs.boxes[0].style, platform::MessageStyle::OkOnly);
    EXPECT_EQ(test.dialogs.boxes[0].title, QStringLiteral("Quillbrook"));
}

TEST_F(FormLoad, HomePageOpensOnlyWhenTheDrawIsSeven) {
    struct Draw {
        double random;
        bool opens;
    };
    // r = int(random * 100) + 1
    for (const Draw& draw : {Draw{0.06, true}, Draw{0.0699, true}, Draw{0.0599, false}, Draw{0.07, false},
                             Draw{0.0, false}, Draw{0.9999, false}}) {
        // The page opens only when r is 7. 0.06 and 0.0699 give 6 + 1 = 7 and open; 0.0599 gives
        // 6, 0.07 gives 8, 0.0 gives 1 and 0.9999 gives 100. Each draw gets a fresh window and
        // ports, so Randomize is counted once per load.
        ui::Form1 window(folder.path());
        TestPorts ports(window);
        ports.shell.randomValues = {draw.random};
        Form_Load(window, ports.ports, folder.path());
        EXPECT_EQ(ports.shell.randomizeCalls, 1);
        EXPECT_EQ(ports.shell.openedUrls, draw.opens
                                              ? std::vector<QString>{QStringLiteral("https://quillbrook.org")}
                                              : std::vector<QString>{})
            << draw.random;
    }
}

TEST(TitleRule, CutsBeforeTheLastSpaceUntilFortyCharactersRemain) {
    // A name with a space loses at least its last word ("CSV Import Tool" becomes "CSV Import"),
    // and more while it is over 40 characters: the 53-character example drops two words to reach
    // 39. A name without spaces is cut at 40, and a single short word stays as it is.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Quillbrook"), QStringLiteral("Quillbrook")},
        {QStringLiteral("CSV Import Tool"), QStringLiteral("CSV Import")},
        {QStringLiteral("Import"), QStringLiteral("Import")},
        {QStringLiteral("Import many CSV files into one workbook quickly today"),
         QStringLiteral("Import many CSV files into one workbook")},
        {QString(45, QLatin1Char('q')), QString(40, QLatin1Char('q'))},
        {QString(), QString()},
    };
    for (const auto& [name, title] : cases) {
        EXPECT_EQ(TitleFromProductName(name), title) << name.toStdString();
    }
}

TEST(TruthValue, ReadsWordsInAnyCaseAndNumbersAndRefusesTheRest) {
    // Words are matched in any letter case, numbers are true when nonzero, and surrounding blanks
    // are allowed. Infinities, NaN, the overflowing 1e999, a comma and unknown words throw
    // Failure.
    const std::pair<QString, bool> readable[] = {
        {QStringLiteral("True"), true}, {QStringLiteral("FALSE"), false}, {QStringLiteral("true"), true},
        {QStringLiteral("1"), true},    {QStringLiteral("0"), false},     {QStringLiteral("-1"), true},
        {QStringLiteral(" 0 "), false}, {QStringLiteral("2.5"), true},    {QStringLiteral("0.0"), false},
    };
    for (const auto& [text, value] : readable) {
        EXPECT_EQ(ReadTruthValue(text), value) << text.toStdString();
    }
    for (const QString& bad :
         {QStringLiteral(""), QStringLiteral("yes"), QStringLiteral("Truee"), QStringLiteral("1,0"),
          QStringLiteral("inf"), QStringLiteral("-INF"), QStringLiteral("infinity"), QStringLiteral("nan"),
          QStringLiteral("NaN"), QStringLiteral("1e999")}) {
        EXPECT_THROW(ReadTruthValue(bad), base::Failure) << bad.toStdString();
    }
}

}  // namespace
}  // namespace quillbrook::app
