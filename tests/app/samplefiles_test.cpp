/*
 * Tests ScrambleText and UnscrambleText, and then the sample-file record built on them. The
 * scramble is checked against hand-worked codes, against every byte at every key position, against
 * input it must refuse, and for one event-queue yield per byte. The SampleFiles fixture writes
 * files into a temporary program folder, records them into fake settings with RecordSampleFiles,
 * and loads them through the click handler; it checks the list, the question box and the shell.
 * The last tests send the record through the real INI settings file, with the configuration folder
 * pointed at a temporary one.
 */
#include "app/samplefiles.h"

#include "base/failure.h"
#include "platform/apptitle.h"
#include "platform/errorbox.h"
#include "platform/excel.h"
#include "platform/inisettingsstore.h"
#include "support/fakedialogs.h"
#include "support/fakes.h"
#include "support/stubexcel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace quillbrook::app {
namespace {

using platform::MessageAnswer;
using platform::SettingKey::Snapshot;
using testing::FakeDialogs;
using testing::FakeMainWindow;
using testing::FakeSettings;
using testing::FakeShell;

// The same key bytes are used for scrambling and unscrambling in every test.
const QByteArray Key(SampleKey);

const QString Question = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so that you can "
    "view them before working with them)?");

// Builds a QString from raw UTF-16 code units one at a time, so test data can hold NUL, values
// above 255 or a lone surrogate that a literal could not carry.
QString fromCodes(const std::vector<char16_t>& codes) {
    QString text;
    for (const char16_t code : codes) {
        text.append(QChar(code));
    }
    return text;
}

// The scramble.

struct ScrambleCase {
    const char* name;
    QByteArray plain;
    // The expected UTF-16 codes, one for each byte of plain.
    std::vector<char16_t> scrambled;
};

void PrintTo(const ScrambleCase& row, std::ostream* out) {
    *out << row.name;
}

class ScrambleVectors : public ::testing::TestWithParam<ScrambleCase> {};

// Each code is the plain byte plus the key byte at the same position, less 255 when the sum passes
// 255. Nine 'a' bytes (97 each) give nine codes, and the ninth uses the first key byte again, so
// the first and last codes match. 0xFF plus key byte k gives 255 + k - 255 = k. 0x8B (139) plus
// the first key byte makes exactly 255, which is kept. Byte 1 gives its key byte plus 1, never 0.
TEST_P(ScrambleVectors, ScramblesToKnownCodesAndBack) {
    FakeShell shell;
    const ScrambleCase& row = GetParam();
    const QString scrambled = ScrambleText(row.plain, Key, shell);
    EXPECT_EQ(scrambled, fromCodes(row.scrambled));
    // The same table also fixes the way back: unscrambling the expected codes must return the
    // plain bytes.
    EXPECT_EQ(UnscrambleText(scrambled, Key, shell), row.plain);
}

// "tidewell" is 116 105 100 101 119 101 108 108.
INSTANTIATE_TEST_SUITE_P(
    SampleKey, ScrambleVectors,
    ::testing::Values(ScrambleCase{"Empty", QByteArray(), {}},
                      ScrambleCase{"KeyAdvancesAndStartsAgainAfterItsLastByte",
                                   QByteArray("aaaaaaaaa"),
                                   {213, 202, 197, 198, 216, 198, 205, 205, 213}},
                      ScrambleCase{"SumAbove255LosesExactly255", QByteArray("\xff\xff"), {116, 105}},
                      ScrambleCase{"SumOfExactly255IsKept", QByteArray("\x8b"), {255}},
                      ScrambleCase{"ByteOneStaysAboveZero", QByteArray("\x01"), {117}}),
    [](const ::testing::TestParamInfo<ScrambleCase>& info) { return std::string(info.param.name); });

TEST(Scramble, EveryByteAtEveryKeyPositionRoundTripsAtEveryLength) {
    // 255 and the key's 8 share no factor, so this text meets every byte with every key position exactly
    // once.
    QByteArray all;
    // The bytes run 1, 2, ..., 255, 1, ..., leaving out zero, which the text may not hold.
    for (int index = 0; index < 255 * 8; ++index) {
        all.append(static_cast<char>(index % 255 + 1));
    }
    FakeShell shell;
    // Every prefix, from empty up to all 2040 bytes, is tried, so the text ends at each key
    // position in turn.
    for (qsizetype length = 0; length <= all.size(); ++length) {
        const QByteArray plain = all.left(length);
        const QString scrambled = ScrambleText(plain, Key, shell);
        ASSERT_EQ(scrambled.size(), length);
        for (const QChar character : scrambled) {
            // Codes stay within 1..255, the range UnscrambleText accepts.
            ASSERT_TRUE(character.unicode() >= 1 && character.unicode() <= 255) << "length " << length;
        }
        ASSERT_EQ(UnscrambleText(scrambled, Key, shell), plain) << "length " << length;
    }
}

TEST(Scramble, EventQueueRunsOncePerByte) {
    FakeShell shell;
    const QByteArray plain = QStringLiteral("é|€").toUtf8();  // 2 + 1 + 3 bytes
    const QString scrambled = ScrambleText(plain, Key, shell);
    // The yields count bytes, not characters: six bytes give six yields, and unscrambling their
    // six codes adds six more.
    EXPECT_EQ(shell.yields, 6);
    UnscrambleText(scrambled, Key, shell);
    EXPECT_EQ(shell.yields, 12);
}

struct RefusedCase {
    const char* name;
    QString text;
};

void PrintTo(const RefusedCase& row, std::ostream* out) {
    *out << row.name;
}

class UnscrambleRefuses : public ::testing::TestWithParam<RefusedCase> {};

// ScrambleText never gives a code outside 1..255. A hand-edited value holding NUL, a value above
// 255 or a surrogate therefore throws Failure instead of being read back.
TEST_P(UnscrambleRefuses, CharacterOutsideSingleBytes) {
    FakeShell shell;
    EXPECT_THROW(UnscrambleText(GetParam().text, Key, shell), base::Failure);
}

INSTANTIATE_TEST_SUITE_P(HandEditedValue, UnscrambleRefuses,
                         ::testing::Values(RefusedCase{"Nul", fromCodes({'a', 0, 'b'})},
                                           RefusedCase{"FirstAbove255", fromCodes({256})},
                                           RefusedCase{"EuroSign", fromCodes({'a', 0x20AC})},
                                           RefusedCase{"LoneSurrogate", fromCodes({0xD800})}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Scramble, RefusesWhatCannotComeBack) {
    FakeShell shell;
    // A NUL byte is refused when scrambling, matching the refusal of a zero code when
    // unscrambling.
    EXPECT_THROW(ScrambleText(QByteArray("a\0b", 3), Key, shell), base::Failure);
    EXPECT_THROW(ScrambleText(QByteArray("a"), QByteArray(), shell), base::Failure);
    EXPECT_THROW(UnscrambleText(QStringLiteral("a"), QByteArray(), shell), base::Failure);
}

// Recording and loading.

class SampleFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a fresh temporary folder as its program folder, and the application title
        // becomes the caption of its boxes.
        ASSERT_TRUE(program.isValid());
        platform::SetApplicationTitle(QStringLiteral("Quillbrook"));
    }

    QString programFolder() const { return program.path(); }
    QString samplePath(const QString& name) const {
        return programFolder() + QStringLiteral("/Samples/") + name;
    }

    void writeSample(const QString& name) {
        QDir().mkpath(programFolder() + QStringLiteral("/Samples"));
        QFile file(samplePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        // Samples are checked only by name and path, so every sample gets the same small CSV
        // content.
        file.write("id,name\r\n007,Ada\r\n");
    }

    void record() { RecordSampleFiles(settings, *fileSystem, shell, programFolder()); }
    void click() { PushButton7_Click(ports, programFolder()); }

    // Unscrambles the stored record back to plain text, which holds the recorded paths joined by
    // '|'.
    QString recordedPlainList() {
        return QString::fromUtf8(UnscrambleText(settings.value(Snapshot), Key, shell));
    }

    QStringList samplePaths(const QStringList& names) const {
        QStringList paths;
        for (const QString& name : names) {
            paths << samplePath(name);
        }
        return paths;
    }

    /// Every box so far was the question, asked the given number of times.
    void expectQuestionsAsked(std::size_t times) const {
        ASSERT_EQ(dialogs.boxes.size(), times);
        for (const FakeDialogs::Box& box : dialogs.boxes) {
            EXPECT_EQ(box.text, Question);
            EXPECT_EQ(box.style, platform::MessageStyle::YesNo);
            EXPECT_EQ(box.title, QStringLiteral("Quillbrook"));
        }
    }

    QTemporaryDir program;
    std::unique_ptr<platform::FileSystemObject> fileSystem = platform::CreateFileSystemObject();
    FakeMainWindow window;
    FakeDialogs dialogs;
    FakeSettings settings;
    FakeShell shell;
    testing::NoExcel excel;
    // Declared last because it refers to the members above, which are constructed first in
    // declaration order.
    platform::Ports ports{window, dialogs, settings, *fileSystem, shell, excel};
};

TEST_F(SampleFiles, ThreeSamplesAreRecordedAndLoadedInListingOrder) {
    writeSample(QStringLiteral("b.csv"));
    writeSample(QStringLiteral("C.txt"));
    writeSample(QStringLiteral("a.csv"));
    record();

    // Written as b, C, a, yet recorded and loaded as a, b, C: the listing order ignores letter
    // case.
    const QStringList expected = samplePaths({"a.csv", "b.csv", "C.txt"});
    EXPECT_EQ(recordedPlainList(), expected.join(QLatin1Char('|')));
    click();
    EXPECT_EQ(window.list.entries, expected);
    expectQuestionsAsked(1);
    EXPECT_TRUE(shell.openedFolders.empty());
}

TEST_F(SampleFiles, LoadingTwiceAddsNothingTheSecondTimeButAsksAgain) {
    writeSample(QStringLiteral("a.csv"));
    writeSample(QStringLiteral("b.csv"));
    record();
    click();
    click();
    EXPECT_EQ(window.list.entries, samplePaths({"a.csv", "b.csv"}));
    expectQuestionsAsked(2);
}

TEST_F(SampleFiles, DeletedSampleIsSkippedSilently) {
    writeSample(QStringLiteral("a.csv"));
    writeSample(QStringLiteral("b.csv"));
    writeSample(QStringLiteral("c.csv"));
    record();
    // b.csv is still in the record but gone from disk; loading skips it and shows no box.
    ASSERT_TRUE(QFile::remove(samplePath(QStringLiteral("b.csv"))));
    click();
    EXPECT_EQ(window.list.entries, samplePaths({"a.csv", "c.csv"}));
    expectQuestionsAsked(1);
}

TEST_F(SampleFiles, SampleAddedAfterTheRecordIsNeverLoaded) {
    writeSample(QStringLiteral("b.csv"));
    record();
    // a.csv appears after recording and is never loaded, even though it sorts first: loading reads
    // the record, not the folder.
    writeSample(QStringLiteral("a.csv"));
    click();
    EXPECT_EQ(window.list.entries, samplePaths({"b.csv"}));
}

TEST_F(SampleFiles, EntryDifferingOnlyInLetterCaseIsNoDuplicate) {
    writeSample(QStringLiteral("a.csv"));
    record();
    const QString otherCase = programFolder() + QStringLiteral("/SAMPLES/A.CSV");
    window.list.add(otherCase);
    click();
    // The duplicate check compares paths exactly, so the upper-case path stays and the recorded
    // lower-case path is added after it.
    EXPECT_EQ(window.list.entries, QStringList({otherCase, samplePath(QStringLiteral("a.csv"))}));
}

TEST_F(SampleFiles, NonAsciiSampleNamesLoad) {
    // Names with Latin accents, a euro sign, CJK characters and an emoji beyond the BMP must
    // survive scrambling and loading. Both lists are sorted case-insensitively, so only their
    // contents are compared, not their order.
    const QStringList names = {QStringLiteral("Übersicht café.csv"), QStringLiteral("€ 1252.csv"),
                               QStringLiteral("日本語.csv"), QStringLiteral("😀 smile.csv")};
    for (const QString& name : names) {
        writeSample(name);
    }
    record();
    click();
    QStringList expected = samplePaths(names);
    expected.sort(Qt::CaseInsensitive);
    QStringList loaded = window.list.entries;
    loaded.sort(Qt::CaseInsensitive);
    EXPECT_EQ(loaded, expected);
}

TEST_F(SampleFiles, LoadsWhileTheWindowIsBusy) {
    writeSample(QStringLiteral("a.csv"));
    record();
    // The busy pointer must not stop the click from loading.
    window.pointer = platform::MousePointer::Hourglass;
    click();
    EXPECT_EQ(window.list.entries, samplePaths({"a.csv"}));
}

TEST_F(SampleFiles, AbsentRecordLoadsNothingButAsks) {
    writeSample(QStringLiteral("a.csv"));
    click();
    EXPECT_TRUE(window.list.entries.isEmpty());
    expectQuestionsAsked(1);
}

struct AnswerCase {
    const char* name;
    MessageAnswer answer;
    bool opens;
};

void PrintTo(const AnswerCase& row, std::ostream* out) {
    *out << row.name;
}

class SamplesFolderAnswer : public SampleFiles, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(SamplesFolderAnswer, OnlyYesOpensTheSamplesFolder) {
    writeSample(QStringLiteral("a.csv"));
    record();
    dialogs.answers.push_back(GetParam().answer);
    click();
    // Yes opens the Samples folder, with a trailing slash, through the shell's folder call and
    // never as a URL.
    if (GetParam().opens) {
        EXPECT_EQ(shell.openedFolders, std::vector<QString>({programFolder() + QStringLiteral("/Samples/")}));
    } else {
        EXPECT_TRUE(shell.openedFolders.empty());
    }
    EXPECT_TRUE(shell.openedUrls.empty());
}

INSTANTIATE_TEST_SUITE_P(Question, SamplesFolderAnswer,
                         ::testing::Values(AnswerCase{"Yes", MessageAnswer::Yes, true},
                                           AnswerCase{"No", MessageAnswer::No, false}),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
                             return std::string(info.param.name);
                         });

struct NoSamplesCase {
    const char* name;
    void (*prepare)(const QString& programFolder);
};

void PrintTo(const NoSamplesCase& row, std::ostream* out) {
    *out << row.name;
}

class NoSamples : public SampleFiles, public ::testing::WithParamInterface<NoSamplesCase> {};

TEST_P(NoSamples, RecordsEmptyAddsNothingAndStillAsks) {
    // The prepare step leaves the Samples folder missing, empty, or holding only a directory named
    // like a CSV file; none of these yields a sample.
    GetParam().prepare(programFolder());
    record();
    // Recording writes the key exactly once, even when there is nothing to record.
    ASSERT_EQ(settings.writes.size(), 1u);
    EXPECT_EQ(settings.writes[0], std::make_pair(QString::fromLatin1(Snapshot), QString()));
    click();
    EXPECT_TRUE(window.list.entries.isEmpty());
    expectQuestionsAsked(1);
}

INSTANTIATE_TEST_SUITE_P(
    SamplesFolder, NoSamples,
    ::testing::Values(NoSamplesCase{"Missing", [](const QString&) {}},
                      NoSamplesCase{"Empty", [](const QString& folder) { QDir(folder).mkdir("Samples"); }},
                      NoSamplesCase{"OnlySubfolders",
                                    [](const QString& folder) { QDir(folder).mkpath("Samples/more.csv"); }}),
    [](const ::testing::TestParamInfo<NoSamplesCase>& info) { return std::string(info.param.name); });

TEST_F(SampleFiles, HandEditedRecordOutsideSingleBytesGivesTheErrorBoxAtLine100) {
    writeSample(QStringLiteral("a.csv"));
    record();
    // A euro sign's code is above 255, so unscrambling the edited record fails. The click ends
    // with the error box naming the click handler, before the question is asked.
    settings.set(Snapshot, settings.value(Snapshot) + QChar(0x20AC));
    click();
    EXPECT_TRUE(window.list.entries.isEmpty());
    ASSERT_EQ(dialogs.boxes.size(), 1u);  // the command ends: no question
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("Invalid procedure call or argument\r\n"
                             "in Pindrel2021/08/31.Form1.PushButton7_Click at line 100\r\r"
                             "Please email screenshot of this message to support@quillbrook.org"));
    EXPECT_EQ(dialogs.boxes[0].style, platform::MessageStyle::Exclamation);
}

TEST_F(SampleFiles, RecordThatIsNoLongerUtf8LoadsNothingButAsks) {
    writeSample(QStringLiteral("é.csv"));
    record();
    // Each plain byte is one code, so dropping five codes removes ".csv" and the second byte of é.
    // What is left is no longer UTF-8, and loading skips the record without a box.
    QString edited = settings.value(Snapshot);
    edited.chop(5);  // cuts "é" in half: its first byte stays, its second is gone
    settings.set(Snapshot, edited);
    click();
    EXPECT_TRUE(window.list.entries.isEmpty());
    expectQuestionsAsked(1);
}

TEST_F(SampleFiles, ClosingTheWindowWhileUnscramblingEndsWithoutBoxes) {
    writeSample(QStringLiteral("a.csv"));
    record();
    // Every byte yields to the event queue, so a window closed during unscrambling shows up as
    // Abandoned thrown from the yield. It propagates out of the click, leaving no list entries and
    // no box.
    shell.onYield = [] { throw base::Abandoned{}; };
    EXPECT_THROW(click(), base::Abandoned);
    EXPECT_TRUE(window.list.entries.isEmpty());
    EXPECT_TRUE(dialogs.boxes.empty());
}

// The real settings file.

class ScopedConfigHome final {
public:
    // Points XDG_CONFIG_HOME at a temporary folder so the INI store reads and writes there,
    // keeping any previous value to put back on destruction.
    explicit ScopedConfigHome(const QString& folder) {
        if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
            m_saved = qgetenv("XDG_CONFIG_HOME");
        }
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    }
    // Restores the saved value, or unsets the variable if it was unset before.
    ~ScopedConfigHome() { m_saved ? qputenv("XDG_CONFIG_HOME", *m_saved) : qunsetenv("XDG_CONFIG_HOME"); }
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

private:
    std::optional<QByteArray> m_saved;
};

TEST_F(SampleFiles, RecordRoundTripsThroughTheSettingsFile) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    ScopedConfigHome home(config.path());
    writeSample(QStringLiteral("a.csv"));
    writeSample(QStringLiteral("Übersicht €.csv"));

    // Records with a real INI store into the temporary configuration folder; the settings file
    // must then exist there.
    RecordSampleFiles(*platform::CreateIniSettingsStore(), *fileSystem, shell, programFolder());
    ASSERT_TRUE(QFileInfo::exists(config.filePath(QStringLiteral("Marrowfin.ini"))));

    // A fresh store reads the file back, as the next start of the program would.
    const std::unique_ptr<platform::SettingsStore> reread = platform::CreateIniSettingsStore();
    platform::Ports fromFile{window, dialogs, *reread, *fileSystem, shell, excel};
    LoadSampleFiles(fromFile, programFolder());
    EXPECT_EQ(window.list.entries, samplePaths({"a.csv", "Übersicht €.csv"}));
}

// Every code from 1 to 255, at every key position, must come back unchanged after being written to
// the INI file and read from it.
TEST(SampleRecord, EveryScrambledCodeSurvivesTheSettingsFile) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    ScopedConfigHome home(config.path());
    QByteArray plain;
    for (int index = 0; index < 255 * 8; ++index) {
        plain.append(static_cast<char>(index % 255 + 1));
    }
    FakeShell shell;
    const QString scrambled = ScrambleText(plain, Key, shell);
    platform::SaveSetting(*platform::CreateIniSettingsStore(), Snapshot, scrambled);
    const QString stored = platform::GetSetting(*platform::CreateIniSettingsStore(), Snapshot, QString());
    EXPECT_EQ(stored, scrambled);
    EXPECT_EQ(UnscrambleText(stored, Key, shell), plain);
}

}  // namespace
}  // namespace quillbrook::app
