#include "dragdrop.h"

#include "folderfiles.h"

#include "platform/errorbox.h"

#include <QUrl>

namespace quillbrook::scan {

namespace {

void addDroppedPath(platform::Ports& ports, const QString& path) {
    // The attribute query also finds out a path that vanished since the drag began: that is reported.
    const int attributes = ports.fileSystem.attributes(path);
    if ((attributes & platform::Attribute::Directory) != 0) {
        CollectFolderFiles(WalkContext{ports.fileSystem, ports.dialogs, ports.shell}, path,
                           QStringLiteral("*"), nullptr,
                           [&](const QString& file) { ports.window.fileList().add(file); });
    } else {
        ports.window.fileList().add(path);
    }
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
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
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
