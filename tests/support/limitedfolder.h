#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quillbrook::testing {

/**
 * A folder on a file system of its own, a tmpfs of a few bytes or mounted read-only, for the faults a full
 * or read-only disk gives: the real kernel answers ENOSPC or EROFS. Mounting needs root with the right to
 * mount; where the machine refuses, isValid() is false and the test takes its fallback or skips.
 */
class LimitedFolder final {
public:
    enum class Access { Writable, ReadOnly };

    /// A tmpfs of `bytes`, writable or read-only.
    explicit LimitedFolder(qint64 bytes, Access access = Access::Writable);
    ~LimitedFolder();
    LimitedFolder(const LimitedFolder&) = delete;
    LimitedFolder& operator=(const LimitedFolder&) = delete;

    bool isValid() const { return m_mounted; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

    /// Makes the mounted file system read-only, keeping what it holds. @return false when refused.
    bool remountReadOnly();
    /// Fills the file system up to its last byte with a file of that name.
    void fill(const QString& name);

private:
    QTemporaryDir m_folder;
    qint64 m_bytes;
    bool m_mounted = false;
};

}  // namespace quillbrook::testing
