/*
 * Builds test trees with real system calls: folders, files, symbolic links, FIFOs, Unix sockets
 * and permission changes under one temporary root. A failed ASSERT inside a helper returns from
 * that helper only, not from the calling test.
 */
#include "support/scantree.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace quillbrook::testing {

namespace {
// Uses the platform's file-name encoding, which the POSIX calls expect.
QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}
}  // namespace

ScanTree::ScanTree() {
    EXPECT_TRUE(m_dir.isValid());
}

QString ScanTree::entry(const QString& relative) const {
    // An empty relative name gives the root with one "/", where path("") followed by "/" would
    // give root + "//".
    return relative.isEmpty() ? root() + QLatin1Char('/') : path(relative) + QLatin1Char('/');
}

void ScanTree::folders(const QStringList& relatives) const {
    for (const QString& relative : relatives) {
        // mkpath also creates missing parents and succeeds when the folder already exists.
        ASSERT_TRUE(QDir().mkpath(path(relative))) << relative.toStdString();
    }
}

void ScanTree::files(const QStringList& relatives) const {
    for (const QString& relative : relatives) {
        file(relative);
    }
}

void ScanTree::file(const QString& relative, const QByteArray& content) const {
    QFile out(path(relative));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << relative.toStdString();
    out.write(content);
}

void ScanTree::link(const QString& relative, const QString& target) const {
    // The target is stored as given, so a relative target resolves from the link's own folder.
    ASSERT_EQ(::symlink(encoded(target).constData(), encoded(path(relative)).constData()), 0)
        << relative.toStdString();
}

void ScanTree::fifo(const QString& relative) const {
    ASSERT_EQ(::mkfifo(encoded(path(relative)).constData(), 0644), 0) << relative.toStdString();
}

void ScanTree::socket(const QString& relative) const {
    const QByteArray where = encoded(path(relative));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating zero, which the zeroed address supplies; a
    // longer temporary path fails here instead of being cut short.
    ASSERT_LT(static_cast<size_t>(where.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, where.constData(), static_cast<size_t>(where.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);  // the socket file stays behind, which is all a listing sees
}

// Root reads past these modes, so tests that need access denied also check RunningAsRoot.
void ScanTree::permissions(const QString& relative, mode_t mode) const {
    ASSERT_EQ(::chmod(encoded(path(relative)).constData(), mode), 0) << relative.toStdString();
}

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

}  // namespace quillbrook::testing
