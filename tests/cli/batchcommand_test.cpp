/*
 * Runs RunBatchCommand end to end against a real file system object, a FakeExcel and two captured
 * streams, with each test in its own temporary folder. The tests cover --list expansion and
 * byte-exact output, importing into and saving the target workbook, one error line per failed file
 * with the matching exit status, the CSV copy helper, and --help. The Diagnosis table checks whole
 * stderr texts, with "@" replaced by the folder.
 */
#include "cli/batchcommand.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "support/fakeexcel.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace quillbrook::cli {
namespace {

/// A stream in memory-backed temporary storage whose text can be read back.
class CapturedStream final {
public:
    // std::tmpfile opens a binary update stream that is removed when closed, so the tests leave no
    // files behind.
    CapturedStream() : m_file(std::tmpfile()) {}
    ~CapturedStream() { std::fclose(m_file); }
    // A copy would share m_file and close it twice, so copying is deleted.
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* get() const { return m_file; }
    // text() is for readable messages; bytes() is for checks where every output byte must match.
    QString text() const { return QString::fromLocal8Bit(bytes()); }
    QByteArray bytes() const {
        // The flush makes buffered writes visible to the read, and the rewind makes each call
        // return everything written so far, not only the part after the last read.
        std::fflush(m_file);
        std::rewind(m_file);
        QByteArray bytes;
        char buffer[4096];
        std::size_t got = 0;
        // fread returns 0 at end of file or on error, which ends the loop.
        while ((got = std::fread(buffer, 1, sizeof buffer, m_file)) > 0) {
            bytes.append(buffer, static_cast<qsizetype>(got));
        }
        return bytes;
    }

private:
    std::FILE* m_file;
};

class BatchCommand : public ::testing::Test {
protected:
    // Writes bytes, a one-line CRLF row by default, to name under the test folder and returns the
    // path WriteTestFile gives back.
    QString file(const QString& name, const QByteArray& bytes = "x\r\n") {
        return testing::WriteTestFile(m_folder.filePath(name), bytes);
    }
    // Command output goes to m_out and diagnostics to m_errors, so each can be checked alone.
    int run(const QStringList& arguments) {
        return RunBatchCommand(arguments, *m_fileSystem, m_excel,
                               BatchStreams{m_out.get(), m_errors.get(), false});
    }

    QTemporaryDir m_folder;
    // A real file system object, so folder expansion reads the disk.
    std::unique_ptr<platform::FileSystemObject> m_fileSystem = platform::CreateFileSystemObject();
    testing::FakeExcel m_excel;
    CapturedStream m_out;
    CapturedStream m_errors;
};

// The explicit file comes first, as given. The folder's entries follow sorted, with the extension
// matched regardless of case (b.CSV) and the subfolder searched. ~lock.csv, .hidden.csv and
// notes.txt are skipped, and the trailing "/" on the folder argument does not double in the
// printed paths.
TEST_F(BatchCommand, ListTakesPathsInOrderAndExpandsFoldersLikeTheAddFolderCommand) {
    const QString single = file(QStringLiteral("z.csv"));
    file(QStringLiteral("tree/b.CSV"));
    file(QStringLiteral("tree/a.csv"));
    file(QStringLiteral("tree/~lock.csv"));
    file(QStringLiteral("tree/.hidden.csv"));
    file(QStringLiteral("tree/notes.txt"));
    file(QStringLiteral("tree/sub/c.csv"));
    const QString tree = m_folder.filePath(QStringLiteral("tree"));
    EXPECT_EQ(run({QStringLiteral("--list"), single, tree + QStringLiteral("/")}), ExitStatus::Success);
    EXPECT_EQ(m_out.text(),
              QStringList({single, tree + QStringLiteral("/a.csv"), tree + QStringLiteral("/b.CSV"),
                           tree + QStringLiteral("/sub/c.csv")})
                      .join(QLatin1Char('\n')) +
                  QLatin1Char('\n'));
    // --list only prints paths; it must make no FakeExcel calls.
    EXPECT_TRUE(m_excel.calls.isEmpty());
    EXPECT_EQ(m_errors.text(), QString());
}

// The folder and file are made with mkdir and open on raw bytes that are not UTF-8, and the output
// is compared as bytes, not as decoded text.
TEST_F(BatchCommand, ListPrintsNamesThatAreNotUtf8ByteForByte) {
    const QByteArray folder = base::EncodePath(m_folder.path()) + "/d\xE9j\xE0";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray path = folder + "/caf\xE9.csv";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(run({QStringLiteral("--list"), base::DecodePath(folder)}), ExitStatus::Success);
    EXPECT_EQ(m_out.bytes(), path + '\n');
}

// "*" takes the extensionless file as well, giving two printed lines.
TEST_F(BatchCommand, StarExtensionTakesEveryFile) {
    file(QStringLiteral("tree/a.csv"));
    file(QStringLiteral("tree/notes"));
    EXPECT_EQ(run({QStringLiteral("--list"), QStringLiteral("--ext"), QStringLiteral("*"),
                   m_folder.filePath(QStringLiteral("tree"))}),
              ExitStatus::Success);
    EXPECT_EQ(m_out.text().count(QLatin1Char('\n')), 2);
}

// Two files in --separate-sheets mode must become two sheets named after the files, and the save
// must use the exact output path.
TEST_F(BatchCommand, ImportsAndSavesTheTargetWorkbook) {
    const QString output = m_folder.filePath(QStringLiteral("out.xlsx"));
    EXPECT_EQ(run({QStringLiteral("--separate-sheets"), QStringLiteral("-o"), output,
                   file(QStringLiteral("a.csv")), file(QStringLiteral("b.csv"))}),
              ExitStatus::Success);
    // The empty sheet a new workbook starts with is left out of the saved file.
    EXPECT_EQ(m_excel.sheetNames(2), QStringList({"a.csv", "b.csv"}));
    EXPECT_TRUE(m_excel.calls.contains(QStringLiteral("2:saveActiveWorkbookAs ") + output));
    EXPECT_EQ(m_errors.text(), QString());
}

// The missing file in the middle gives one error line, and the other files are still imported in
// order into one sheet ({a} then {c}) and saved. The status reports that some file failed.
TEST_F(BatchCommand, FailedFileIsOneErrorLineAndTheOthersAreStillSaved) {
    const QString output = m_folder.filePath(QStringLiteral("out.xlsx"));
    const QString missing = m_folder.filePath(QStringLiteral("missing.csv"));
    EXPECT_EQ(run({QStringLiteral("--one-sheet"), QStringLiteral("-o"), output,
                   file(QStringLiteral("a.csv"), "a"), missing, file(QStringLiteral("c.csv"), "c")}),
              ExitStatus::SomeFileFailed);
    EXPECT_EQ(m_errors.text(),
              QStringLiteral("quillbrook-import: %1: No such file or directory\n").arg(missing));
    const auto& target = m_excel.instance(2);
    EXPECT_EQ(target.workbooks.at(0).sheets.at(0).cells, testing::Cells({{"a"}, {"c"}}));
    EXPECT_TRUE(m_excel.calls.contains(QStringLiteral("2:saveActiveWorkbookAs ") + output));
}

// mkfifo makes a named pipe with a .csv name; the error line must carry its path once, before the
// reason.
TEST_F(BatchCommand, FileThatIsNoRegularFileIsNamedOnceInItsLine) {
    const QString fifo = m_folder.filePath(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(base::EncodePath(fifo).constData(), 0600), 0);
    EXPECT_EQ(run({QStringLiteral("--one-sheet"), QStringLiteral("-o"),
                   m_folder.filePath(QStringLiteral("o.xlsx")), file(QStringLiteral("a.csv")), fifo}),
              ExitStatus::SomeFileFailed);
    EXPECT_EQ(m_errors.text(),
              QStringLiteral("quillbrook-import: %1: Is a FIFO, not a regular file\n").arg(fifo));
}

/// One command line and what it must say. "@" in an argument or an expected text stands for the test folder.
struct Diagnosis {
    // name labels the test, arguments is the command line, errors is the whole stderr text
    // expected, and status is the exit status.
    const char* name;
    QStringList arguments;
    QString errors;
    int status;
};

class BatchDiagnostics : public BatchCommand, public ::testing::WithParamInterface<Diagnosis> {
protected:
    // Every "@" is replaced, not only the first.
    QString here(QString text) const { return text.replace(QLatin1Char('@'), m_folder.path()); }
};

// Each row finds a.csv and an empty folder under the test folder, so its arguments may name them.
TEST_P(BatchDiagnostics, SpeakOneLinePerFailureWithTheStatus) {
    const Diagnosis& expected = GetParam();
    file(QStringLiteral("a.csv"), "a\r\n");
    QDir().mkpath(m_folder.filePath(QStringLiteral("empty")));
    QStringList arguments;
    for (const QString& argument : expected.arguments) {
        arguments << here(argument);
    }
    EXPECT_EQ(run(arguments), expected.status);
    EXPECT_EQ(m_errors.text(), here(expected.errors));
}

// --verbose adds the failing step to the line. A folder with no match is named as typed, trailing
// slash kept, with the pattern built from the extension. With --ext txt even the test folder,
// which holds only a.csv and empty/, matches nothing, and each folder gets its own line in
// argument order. Usage errors add a help hint and return Usage.
INSTANTIATE_TEST_SUITE_P(
    Lines, BatchDiagnostics,
    ::testing::Values(Diagnosis{"MissingFileInOneSheetMode",
                                {"--one-sheet", "-o", "@/o.xlsx", "@/a.csv", "@/gone.csv"},
                                "quillbrook-import: @/gone.csv: No such file or directory\n",
                                ExitStatus::SomeFileFailed},
                      Diagnosis{"MissingFileNamesTheStepWhenVerbose",
                                {"--separate-sheets", "--verbose", "-o", "@/o.xlsx", "@/gone.csv", "@/a.csv"},
                                "quillbrook-import: @/gone.csv: No such file or directory"
                                " (in quillbrook-import.ImportFiles at line 184)\n",
                                ExitStatus::SomeFileFailed},
                      Diagnosis{"FolderWithoutMatches",
                                {"--one-sheet", "-o", "@/o.xlsx", "@/a.csv", "@/empty/"},
                                "quillbrook-import: @/empty/: no files match *.csv\n",
                                ExitStatus::SomeFileFailed},
                      Diagnosis{"OnlyFoldersWithoutMatches",
                                {"--one-sheet", "--ext", "txt", "-o", "@/o.xlsx", "@/empty", "@"},
                                "quillbrook-import: @/empty: no files match *.txt\n"
                                "quillbrook-import: @: no files match *.txt\n",
                                ExitStatus::SomeFileFailed},
                      Diagnosis{"UsageError",
                                {"--one-sheet", "@/a.csv"},
                                "quillbrook-import: -o OUTPUT is required\n"
                                "Try 'quillbrook-import --help' for more information.\n",
                                ExitStatus::Usage},
                      Diagnosis{"UnknownEncoding",
                                {"--one-sheet", "--encoding", "klingon-8", "-o", "@/o.xlsx", "@/a.csv"},
                                "quillbrook-import: unknown encoding 'klingon-8'\n"
                                "Try 'quillbrook-import --help' for more information.\n",
                                ExitStatus::Usage},
                      Diagnosis{
                          "Clean", {"--one-sheet", "-o", "@/o.xlsx", "@/a.csv"}, "", ExitStatus::Success}),
    [](const ::testing::TestParamInfo<Diagnosis>& info) { return info.param.name; });

// Both copies go to the same stream: the first loses its leading mark, and the second is copied as
// is with no newline added, giving "a,b\r\nc".
TEST_F(BatchCommand, CopyOfTheTemporaryCsvLeavesOutTheMarkAndStopsOnAReadError) {
    CopyCsvWithoutMark(file(QStringLiteral("marked.csv"),
                            "\xEF\xBB\xBF"
                            "a,b\r\n"),
                       m_out.get());
    CopyCsvWithoutMark(file(QStringLiteral("plain.csv"), "c"), m_out.get());
    EXPECT_EQ(m_out.bytes(), QByteArray("a,b\r\nc"));
    // Reading this regular file at its start fails with EIO: the copy must end with the platform's text.
    try {
        // The read error must surface as a Failure whose reason is the platform's EIO text, not
        // end as a short copy.
        CopyCsvWithoutMark(QStringLiteral("/proc/self/mem"), m_out.get());
        // Reaching this line means the copy ended without throwing.
        ADD_FAILURE() << "a read error was taken for the end of the file";
    } catch (const base::Failure& failure) {
        EXPECT_EQ(failure.reason(), QString::fromLocal8Bit(std::strerror(EIO)));
    }
}

// --help prints the usage text to standard output and returns Success with stderr empty.
TEST_F(BatchCommand, HelpIsNoUsageError) {
    EXPECT_EQ(run({QStringLiteral("--help")}), ExitStatus::Success);
    EXPECT_TRUE(m_out.text().startsWith(QStringLiteral("Usage: ")));
    EXPECT_EQ(m_errors.text(), QString());
}

}  // namespace
}  // namespace quillbrook::cli
