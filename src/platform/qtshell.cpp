#include "qtshell.h"

#include "stopsignals.h"

#include "base/failure.h"
#include "base/nativepath.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QTime>
#include <QUrl>

namespace quillbrook::platform {

bool QtShell::openUrl(const QString& address) {
    const QUrl url(address);
    return url.isValid() && !url.isEmpty() && QDesktopServices::openUrl(url);
}

bool QtShell::openFolder(const QString& folder) {
    return !folder.isEmpty() && QDesktopServices::openUrl(base::FileUrl(folder));
}

void QtShell::yield() {
    QCoreApplication::processEvents();
    // Checked after the events ran: the close of the main window is one of them. A stop signal ends the
    // work as that close does.
    if (m_abandoned || ReceivedStopSignal() != 0) {
        throw base::Abandoned{};
    }
}

void QtShell::randomize() {
    seed(static_cast<std::uint32_t>(QTime::currentTime().msecsSinceStartOfDay() / 1000));
}

double QtShell::rnd() {
    // 53 random bits over 2^53: every value lies in [0, 1). std::generate_canonical may round up to 1.0.
    const std::uint64_t high = m_random() >> 5;
    const std::uint64_t low = m_random() >> 6;
    return static_cast<double>((high << 26) | low) / 9007199254740992.0;
}

}  // namespace quillbrook::platform
