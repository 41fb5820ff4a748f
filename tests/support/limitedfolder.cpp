/*
 * Mounts a size-limited tmpfs over a temporary folder when the process runs as root, so writes
 * there meet the kernel's own full-disk or read-only errors. The mount is detached when the object
 * is destroyed.
 */
#include "limitedfolder.h"

#include <QFile>

#include <sys/mount.h>
#include <unistd.h>

namespace quillbrook::testing {

LimitedFolder::LimitedFolder(qint64 bytes, Access access) : m_bytes(bytes) {
    // Without a valid temporary folder or root rights nothing is mounted, and isValid() stays
    // false.
    if (!m_folder.isValid() || ::geteuid() != 0) {
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
    // mode=0777 opens the mount's root to any user; ReadOnly mounts it read-only from the start.
    const unsigned long flags = MS_NOSUID | MS_NODEV | (access == Access::ReadOnly ? MS_RDONLY : 0);
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", flags,
                        options.constData()) == 0;
}

LimitedFolder::~LimitedFolder() {
    if (m_mounted) {
        ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
}

bool LimitedFolder::remountReadOnly() {
    const QByteArray options = "size=" + QByteArray::number(m_bytes);
    return m_mounted && ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs",
                                MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, options.constData()) == 0;
}

void LimitedFolder::fill(const QString& name) {
    QFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    const QByteArray block(4096, 'f');
    // Writes 4096-byte blocks until one fails to write whole or to flush, then single bytes, so
    // the file ends at the last byte the tmpfs accepts.
    while (file.write(block) == block.size() && file.flush()) {
    }
    // The last bytes of the last block may still fit one at a time.
    while (file.write("f", 1) == 1 && file.flush()) {
    }
}

}  // namespace quillbrook::testing
