/*
 * Bundles a real temporary tree, a scripted file-system object over it and fakes for the window,
 * dialogs, settings, shell and spreadsheet into one platform::Ports, so a scan test can build the
 * tree, run a command and compare added() with paths().
 */
#pragma once

#include "scriptedfilesystem.h"
#include "support/scantree.h"

#include "base/failure.h"
#include "platform/excel.h"
#include "platform/ports.h"
#include "support/fakedialogs.h"
#include "support/fakes.h"
#include "support/stubexcel.h"

namespace quillbrook::testing {

/// A real temporary tree behind a scripted file-system object, with fakes for everything else.
struct ScanPorts {
    ScanTree tree;
    ScriptedFileSystem fileSystem;
    FakeMainWindow window;
    FakeDialogs dialogs;
    FakeSettings settings;
    FakeShell shell;
    NoExcel excel;
    // Declared after every member it is given, so each of them is constructed before it is passed
    // here.
    platform::Ports ports{window, dialogs, settings, fileSystem, shell, excel};

    QStringList added() const { return window.list.entries; }
    // Turns each relative name into its full path under the tree root, keeping the order, for
    // comparing with added().
    QStringList paths(const QStringList& relatives) const {
        QStringList result;
        for (const QString& relative : relatives) {
            result << tree.path(relative);
        }
        return result;
    }
};

}  // namespace quillbrook::testing
