/*
 * Exercises RegularFile and ReadWholeFile against things on disk that are not plain files: a FIFO,
 * a link to a character device, a folder, a missing path, and a name whose bytes are not UTF-8.
 * The fixture's refusal helper opens a path, expects a base::Failure, and requires it within one
 * second, so a slow refusal shows up as a test failure. The last test reads a large file through a
 * symbolic link. It decides the encoding and reads in 4096-byte pieces on the same open file.
 */
#include "text/regularfile.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "support/testfiles.h"
#include "text/textdecoder.h"
#include "text/textencoding.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillbrook::text {
namespace {

class RegularFiles : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder, which QTemporaryDir removes with its contents when
    // the fixture is destroyed.
    QString path(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    /// Opens path and expects a failure at once; returns it.
    base::Failure refusal(const QString& path) {
        QElapsedTimer timer;
        timer.start();
        try {
            RegularFile file(path);
        } catch (const base::Failure& failure) {
            EXPECT_LT(timer.elapsed(), 1000);
            return failure;
        }
        ADD_FAILURE() << "opened " << path.toStdString();
        // This is reached only after ADD_FAILURE, and its empty failure also makes the caller's
        // own expectations on number and description fail.
        return base::Failure(0, QString());
    }

    QTemporaryDir m_folder;
};

TEST_F(RegularFiles, FifosDevicesAndFoldersAreRefusedAtOnceNamingTheFile) {
    const QString fifo = path("pipe.csv");
    // Opening a named pipe for reading blocks until a writer appears, so a quick refusal shows the
    // open did not wait for one.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = path("zero.csv");
    // /dev/zero never ends, and the expected description names a character device, so the type is
    // judged on the link's target, not on the link.
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(zero).constData()), 0);

    const base::Failure pipe = refusal(fifo);
    EXPECT_EQ(pipe.number(), base::FailureNumber::PathFileAccess);
    EXPECT_EQ(pipe.description(), fifo + QStringLiteral(": Is a FIFO, not a regular file"));
    EXPECT_EQ(refusal(zero).description(),
              zero + QStringLiteral(": Is a character device, not a regular file"));
    // A folder gets the system's EISDIR text after the path rather than a reason of its own.
    EXPECT_EQ(refusal(m_folder.path()).description(),
              m_folder.path() + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EISDIR)));
    EXPECT_THROW(ReadWholeFile(fifo), base::Failure);
}

TEST_F(RegularFiles, ANameThatIsNotUtf8IsShownWithReplacementCharacters) {
    // 0xE9 alone is not valid UTF-8. The failure's path must equal what DecodePath returned, while
    // its description shows U+FFFD in place of that byte.
    const QByteArray native = QFile::encodeName(m_folder.path()) + "/caf\xE9.csv";
    ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
    const QString fifo = base::DecodePath(native);

    const base::Failure refused = refusal(fifo);
    EXPECT_EQ(refused.description(),
              m_folder.path() + QStringLiteral(u"/caf\uFFFD.csv: Is a FIFO, not a regular file"));
    EXPECT_EQ(refused.path(), fifo);
    EXPECT_EQ(refused.reason(), QStringLiteral("Is a FIFO, not a regular file"));
}

TEST_F(RegularFiles, MissingFileIsPathNotFound) {
    const base::Failure missing = refusal(path("gone.csv"));
    EXPECT_EQ(missing.number(), base::FailureNumber::PathNotFound);
    EXPECT_EQ(missing.description(),
              path("gone.csv") + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT)));
}

TEST_F(RegularFiles, ReadsAndRewindsThroughALink) {
    // 200000 bytes span many 4096-byte pieces, so the reader has to cross many block boundaries.
    const QByteArray content(200000, 'q');
    const QString target = testing::WriteTestFile(path("target.csv"), content);
    ASSERT_EQ(
        ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path("link.csv")).constData()), 0);
    EXPECT_EQ(ReadWholeFile(path("link.csv")), content);
    RegularFile file(path("link.csv"));
    EXPECT_EQ(DecideEncoding(file, EncodingRule::MarkElseUtf8WhenValid).encoding, TextEncoding::Utf8);
    std::string text;
    // The reader uses the same open file that DecideEncoding has already read from, so the full
    // content comes back only if the file is read again from its start.
    TextReader reader(file, {TextEncoding::Utf8, 0, true}, 4096);
    for (std::string_view piece = reader.nextUtf8(); !piece.empty(); piece = reader.nextUtf8()) {
        EXPECT_LE(piece.size(), 4096u);
        text += piece;
    }
    EXPECT_EQ(QByteArray::fromStdString(text), content);
}

}  // namespace
}  // namespace quillbrook::text
