/*
 * Checks ReplacingFile, which writes a temporary file in the target's folder and puts it in the
 * target's place only on commit. Until commit the target keeps its old bytes, and commit keeps the
 * target's permission bits. Leaving scope without commit, or after a failed commit, leaves no
 * temporary file. Bytes written through descriptor() and through write() land in the same file.
 * The helpers use raw system calls on encoded names so that names outside UTF-8 can be tested.
 */
#include "platform/replacingfile.h"

#include "base/failure.h"
#include "base/nativepath.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace quillbrook::platform {
namespace {

class ReplacingFileTest : public ::testing::Test {
protected:
    QByteArray native(const char* name) const { return base::EncodePath(folder.path()) + '/' + name; }

    // chmod runs after open because the mode given to open is reduced by the umask and ignored for
    // an existing file, while the tests depend on the exact bits.
    void put(const QByteArray& path, const std::string& bytes, mode_t mode) const {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        ASSERT_EQ(::chmod(path.constData(), mode), 0);
    }

    std::string contents(const QByteArray& path) const {
        std::string bytes;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        char buffer[256];
        // Stops at end of file or on a read error. A file that cannot be opened yields an empty
        // string rather than failing.
        for (ssize_t got = 0; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        if (fd >= 0) {
            ::close(fd);
        }
        return bytes;
    }

    /// Everything in the folder, so that a left-behind temporary file shows.
    QStringList entries() const {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
};

TEST_F(ReplacingFileTest, CommitReplacesTheTargetAndKeepsItsPermissions) {
    const QByteArray target = native("out.csv");
    put(target, "old", 0640);
    {
        ReplacingFile file(base::DecodePath(target));
        file.write("new", 3);
        // The new bytes are not visible in the target before commit.
        EXPECT_EQ(contents(target), "old");
        file.commit();
    }
    EXPECT_EQ(contents(target), "new");
    struct stat status {};
    ASSERT_EQ(::stat(target.constData(), &status), 0);
    // The 0640 set by put survives the replacement.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // Only the target is left, so no temporary file remains after commit.
    EXPECT_EQ(entries(), QStringList{"out.csv"});
}

TEST_F(ReplacingFileTest, AbandonedWriteLeavesTheTargetAndNoTemporary) {
    const QByteArray target = native("out.csv");
    put(target, "old", 0644);
    {
        ReplacingFile file(base::DecodePath(target));
        // Destruction without commit throws the partial write away.
        file.write("partial", 7);
    }
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(entries(), QStringList{"out.csv"});
}

// The .xlsx writer writes through the descriptor, never opening the temporary file by its name.
TEST_F(ReplacingFileTest, BytesWrittenThroughItsDescriptorAreCommittedWithTheRest) {
    const QByteArray target = native("out.xlsx");
    ReplacingFile file(base::DecodePath(target));
    ASSERT_EQ(::write(file.descriptor(), "zip", 3), 3);
    file.write("+", 1);
    file.commit();
    EXPECT_EQ(contents(target), "zip+");
    EXPECT_EQ(entries(), QStringList{"out.xlsx"});
}

TEST_F(ReplacingFileTest, NameThatIsNotUtf8IsWrittenUnderItsOwnBytes) {
    const QByteArray target = native("caf\xE9.csv");
    ReplacingFile file(base::DecodePath(target));
    file.write("x", 1);
    file.commit();
    EXPECT_EQ(contents(target), "x");
}

TEST_F(ReplacingFileTest, FailuresNameTheTargetAndLeaveNothingBehind) {
    const QString missingFolder = folder.path() + QStringLiteral("/missing/out.csv");
    try {
        // A missing folder fails already in the constructor, with PathNotFound and a description
        // starting with the target path.
        ReplacingFile file(missingFolder);
        FAIL() << "created in a missing folder";
    } catch (const base::Failure& failure) {
        EXPECT_EQ(failure.number(), base::FailureNumber::PathNotFound);
        EXPECT_TRUE(failure.description().startsWith(missingFolder + QStringLiteral(": ")));
    }
    // A folder in the target's place: the rename fails and the old folder stays.
    ASSERT_EQ(::mkdir(native("taken").constData(), 0755), 0);
    {
        ReplacingFile file(folder.path() + QStringLiteral("/taken"));
        file.write("x", 1);
        EXPECT_THROW(file.commit(), base::Failure);
    }
    // After the failed commit only the old folder remains, with no temporary beside it.
    EXPECT_EQ(entries(), QStringList{"taken"});
}

}  // namespace
}  // namespace quillbrook::platform
