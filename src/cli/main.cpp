#include "base/failure.h"
#include "base/nativepath.h"
#include "cli/batchcommand.h"
#include "platform/apptitle.h"
#include "platform/stopsignals.h"

#include <QCoreApplication>
#include <QStringList>

#include <unistd.h>

// quillbrook-import: the import without a window, for scripts. No display is needed.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillbrook-import"));
    quillbrook::platform::SetApplicationTitle(QStringLiteral("Quillbrook"));

    quillbrook::cli::BatchParts parts;
    quillbrook::cli::BatchStreams streams;
    streams.progress = ::isatty(STDERR_FILENO) == 1;
    // Paths arrive as bytes; QCoreApplication::arguments() would lose those that are not UTF-8.
    QStringList arguments;
    for (int index = 1; index < argc; ++index) {
        arguments.append(quillbrook::base::DecodePath(argv[index]));
    }
    quillbrook::platform::CatchStopSignals();
    int status = 0;
    try {
        status = quillbrook::cli::RunBatchCommand(arguments, *parts.fileSystem, parts.excel, streams);
    } catch (const quillbrook::base::Abandoned&) {
        // A stop signal: the run has unwound and its temporary folder is gone.
    }
    quillbrook::platform::EndIfStopSignalled();
    return status;
}
