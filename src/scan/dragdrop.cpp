#include "dragdrop.h"

#include "folderfiles.h"

#include "base/nativepath.h"
#include "platform/errorbox.h"

#include <QSysInfo>
#include <QUrl>

namespace quillbrook::scan {

namespace {

void addDroppedPath(platform::Ports& ports, const QString& path) {
    // The attribute query also finds out a path that vanished since the drag began: that is reported.
    const int attributes = ports.fileSystem.attributes(path);
    if ((attributes & platform::Attribute::Directory) != 0) {
        platform::ErrorBoxReporter errorBox(ports.dialogs);
        CollectFolderFiles(WalkContext{ports.fileSystem, ports.shell, errorBox}, path, QStringLiteral("*"),
                           nullptr, [&](const QString& file) { ports.window.fileList().add(file); });
    } else {
        ports.window.fileList().add(path);
    }
}

/// Whether a file address names this machine: no host, "localhost", or the machine's own name, as file
/// managers write them.
bool namesThisMachine(const QUrl& url) {
    const QString host = url.host();
    return host.isEmpty() || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool OffersFileList(const QMimeData& data) {
    return !DroppedPaths(data).isEmpty();
}

QStringList DroppedPaths(const QMimeData& data) {
    QStringList paths;
    if (!data.hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data.urls()) {
        if (url.scheme().compare(QStringLiteral("file"), Qt::CaseInsensitive) == 0 && namesThisMachine(url) &&
            !url.path().isEmpty()) {
            paths.append(base::PathOfFileUrl(url));
        }
    }
    return paths;
}

void ListView1_OLEDragDrop(platform::Ports& ports, const QStringList& droppedPaths) {
    const QString handler = QString::fromLatin1(DropHandlerName);
    for (const QString& path : droppedPaths) {
        platform::RunUntrapped(ports.dialogs, handler, [&] { addDroppedPath(ports, path); });
    }
}

}  // namespace quillbrook::scan
