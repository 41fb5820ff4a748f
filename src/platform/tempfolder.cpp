/*
 * Makes one private folder per run on demand and deletes it with its contents when the object
 * goes. filePath makes the folder through makePrivateFolder, which places it under parentFolder;
 * the destructor removes the tree.
 */
#include "platform/tempfolder.h"

#include "base/failure.h"
#include "base/nativepath.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace quillbrook::platform {

QString TempFolder::parentFolder() {
    // A variable that is unset or decodes empty falls through to the next, then to "/tmp".
    for (const char* variable : {"TEMP", "TMPDIR"}) {
        const QString value = base::DecodePath(qgetenv(variable));
        if (!value.isEmpty()) {
            return value;
        }
    }
    return QStringLiteral("/tmp");
}

QString TempFolder::makePrivateFolder() {
    const QString parent = parentFolder();
    QByteArray pattern = base::EncodePath(parent + QStringLiteral("/quillbrook-XXXXXX"));
    // mkdtemp fills in the six X's inside pattern's own buffer, so pattern holds the new path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw base::Failure::fromErrno(errno, parent);
    }
    return base::DecodePath(pattern);
}

QString TempFolder::filePath(const QString& name) {
    // A failed make throws and leaves m_folder empty, so the next call tries again.
    if (m_folder.isEmpty()) {
        m_folder = makePrivateFolder();
    }
    // A name that is no file name of its own would leave the folder or name it.
    const bool plainName = !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
                           !name.contains(QLatin1Char('/'));
    // An empty name, "..", or "a/b" all give "<folder>/1.csv".
    return m_folder + QLatin1Char('/') + (plainName ? name : QStringLiteral("1.csv"));
}

TempFolder::~TempFolder() {
    if (!m_folder.isEmpty()) {
        std::error_code ignored;
        // Removal errors are swallowed because a destructor cannot report them.
        std::filesystem::remove_all(std::filesystem::path(base::EncodePath(m_folder).toStdString()), ignored);
    }
}

}  // namespace quillbrook::platform
