#pragma once

#include "platform/ports.h"

#include <QMimeData>
#include <QString>
#include <QStringList>

namespace quillbrook::scan {

/// The handler name the error box quotes for a failed drop.
inline constexpr auto DropHandlerName = "ListView1_OLEDragDrop";

/// True when the drag offers a file list: a text/uri-list naming at least one local file or folder.
bool OffersFileList(const QMimeData& data);

/// The local paths of the drag's file list, in the source's order. A file address with the host "localhost"
/// or this machine's name is local too; addresses of other hosts and schemes are left out.
QStringList DroppedPaths(const QMimeData& data);

/**
 * Appends dropped paths to the file list, in the order given. A folder contributes every file in and below
 * it (walked on its own, breadth-first) whose name does not start with "~", that can be opened and whose
 * attribute value is not exactly 34; anything else is appended exactly as delivered.
 *
 * A failure while one dropped path is handled (it vanished, its folder cannot be listed) shows the error box
 * naming this handler; the remaining paths are still handled.
 */
void ListView1_OLEDragDrop(platform::Ports& ports, const QStringList& droppedPaths);

}  // namespace quillbrook::scan
