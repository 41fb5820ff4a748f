#include "cli/batchcommand.h"

#include "import/fakeexcel.h"
#include "platform/nativepath.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace quillbrook::cli {
namespace {

/// A stream in memory-backed temporary storage whose text can be read back.
class CapturedStream final {
public:
    CapturedStream() : m_file(std::tmpfile()) {}
    ~CapturedStream() { std::fclose(m_file); }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* get() const { return m_file; }
    QString text() const { return QString::fromLocal8Bit(bytes()); }
    QByteArray bytes() const {
        std::fflush(m_file);
        std::rewind(m_file);
        QByteArray bytes;
        char buffer[4096];
        std::size_t got = 0;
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
    QString file(const QString& name, const QByteArray& bytes = "x\r\n") {
        return testing::WriteTestFile(m_folder.filePath(name), bytes);
    }
    int run(const QStringList& arguments) {
        return RunBatchCommand(arguments, *m_fileSystem, m_excel,
                               BatchStreams{m_out.get(), m_errors.get(), false});
    }

    QTemporaryDir m_folder;
    std::unique_ptr<platform::FileSystemObject> m_fileSystem = platform::CreateFileSystemObject();
    testing::FakeExcel m_excel;
    CapturedStream m_out;
    CapturedStream m_errors;
};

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
    EXPECT_TRUE(m_excel.calls.isEmpty());
    EXPECT_EQ(m_errors.text(), QString());
}

TEST_F(BatchCommand, ListPrintsNamesThatAreNotUtf8ByteForByte) {
    const QByteArray folder = platform::EncodePath(m_folder.path()) + "/d\xE9j\xE0";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray path = folder + "/caf\xE9.csv";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(run({QStringLiteral("--list"), platform::DecodePath(folder)}), ExitStatus::Success);
    EXPECT_EQ(m_out.bytes(), path + '\n');
}

TEST_F(BatchCommand, StarExtensionTakesEveryFile) {
    file(QStringLiteral("tree/a.csv"));
    file(QStringLiteral("tree/notes"));
    EXPECT_EQ(run({QStringLiteral("--list"), QStringLiteral("--ext"), QStringLiteral("*"),
                   m_folder.filePath(QStringLiteral("tree"))}),
              ExitStatus::Success);
    EXPECT_EQ(m_out.text().count(QLatin1Char('\n')), 2);
}

TEST_F(BatchCommand, ImportsAndSavesTheTargetWorkbook) {
    const QString output = m_folder.filePath(QStringLiteral("out.xlsx"));
    EXPECT_EQ(run({QStringLiteral("--separate-sheets"), QStringLiteral("-o"), output,
                   file(QStringLiteral("a.csv")), file(QStringLiteral("b.csv"))}),
              ExitStatus::Success);
    EXPECT_EQ(m_excel.sheetNames(2), QStringList({"Sheet1", "a.csv", "b.csv"}));
    EXPECT_TRUE(m_excel.calls.contains(QStringLiteral("2:saveActiveWorkbookAs ") + output));
    EXPECT_EQ(m_errors.text(), QString());
}

TEST_F(BatchCommand, FailedFileIsOneErrorLineAndTheOthersAreStillSaved) {
    const QString output = m_folder.filePath(QStringLiteral("out.xlsx"));
    const QString missing = m_folder.filePath(QStringLiteral("missing.csv"));
    EXPECT_EQ(run({QStringLiteral("--one-sheet"), QStringLiteral("-o"), output,
                   file(QStringLiteral("a.csv"), "a"), missing, file(QStringLiteral("c.csv"), "c")}),
              ExitStatus::SomeFileFailed);
    const QString errors = m_errors.text();
    EXPECT_EQ(errors.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(errors.startsWith(QStringLiteral("quillbrook-import: ") + missing)) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("PushButton2_Click at line 128 ")));
    EXPECT_FALSE(errors.contains(QLatin1Char('\r')));
    const auto& target = m_excel.instance(2);
    EXPECT_EQ(target.workbooks.at(0).sheets.at(0).cells, testing::Cells({{"a"}, {"c"}}));
    EXPECT_TRUE(m_excel.calls.contains(QStringLiteral("2:saveActiveWorkbookAs ") + output));
}

TEST_F(BatchCommand, FolderWithoutMatchingFilesReportsNoFilesAdded) {
    QDir().mkpath(m_folder.filePath(QStringLiteral("empty")));
    EXPECT_EQ(run({QStringLiteral("--one-sheet"), QStringLiteral("-o"),
                   m_folder.filePath(QStringLiteral("o.xlsx")), m_folder.filePath(QStringLiteral("empty"))}),
              ExitStatus::SomeFileFailed);
    EXPECT_EQ(m_errors.text(), QStringLiteral("quillbrook-import: No files added.\n"));
    EXPECT_TRUE(m_excel.calls.isEmpty());
}

TEST_F(BatchCommand, WrongLineIsAUsageErrorAndHelpIsNot) {
    EXPECT_EQ(run({QStringLiteral("--one-sheet"), QStringLiteral("a.csv")}), ExitStatus::Usage);
    EXPECT_TRUE(m_errors.text().contains(QStringLiteral("--help")));
    EXPECT_EQ(run({QStringLiteral("--help")}), ExitStatus::Success);
    EXPECT_TRUE(m_out.text().startsWith(QStringLiteral("Usage: ")));
}

}  // namespace
}  // namespace quillbrook::cli
