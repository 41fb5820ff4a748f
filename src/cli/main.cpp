#include "cli/batchcommand.h"
#include "platform/apptitle.h"
#include "platform/failure.h"
#include "platform/stopsignals.h"
#include "workbook/workbookautomation.h"

#include <QCoreApplication>

#include <unistd.h>

// quillbrook-import: the import run without a window, for scripts. No display is needed.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillbrook-import"));
    quillbrook::platform::SetApplicationTitle(QStringLiteral("Quillbrook"));

    const auto fileSystem = quillbrook::platform::CreateFileSystemObject();
    quillbrook::workbook::WorkbookAutomation excel(quillbrook::workbook::Display::Headless);
    quillbrook::cli::BatchStreams streams;
    streams.progress = ::isatty(STDERR_FILENO) == 1;
    quillbrook::platform::CatchStopSignals();
    int status = 0;
    try {
        status =
            quillbrook::cli::RunBatchCommand(application.arguments().mid(1), *fileSystem, excel, streams);
    } catch (const quillbrook::platform::Abandoned&) {
        // A stop signal: the run has unwound and its temporary folder is gone.
    }
    quillbrook::platform::EndIfStopSignalled();
    return status;
}
