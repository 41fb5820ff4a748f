#include "batchports.h"

#include "platform/failure.h"
#include "platform/nativepath.h"
#include "platform/stopsignals.h"

#include <QCoreApplication>

namespace quillbrook::cli {

namespace {

platform::Failure OutOfBounds() {
    return platform::Failure(platform::FailureNumber::InvalidCall, QStringLiteral("Index out of bounds"));
}

}  // namespace

void PrintTo(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void PrintPathLineTo(std::FILE* stream, const QString& path) {
    const QByteArray bytes = platform::EncodePath(path) + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

void BatchFileList::remove(int position) {
    if (position < 1 || position > count()) {
        throw OutOfBounds();
    }
    m_entries.removeAt(position - 1);
}

QString BatchFileList::item(int position) const {
    if (position < 1 || position > count()) {
        throw OutOfBounds();
    }
    return m_entries[position - 1];
}

void BatchWindow::setProgressText(const QString& text) {
    if (m_progress == nullptr) {
        return;
    }
    // Carriage return and erase-line redraw one status line in place.
    if (m_pointer == platform::MousePointer::Hourglass) {
        PrintTo(m_progress, QStringLiteral("\r\033[K%1% %2").arg(qRound(m_value), 3).arg(text));
    } else {
        PrintTo(m_progress, QStringLiteral("\r\033[K"));
    }
}

QString OneLine(const QString& text) {
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

platform::MessageAnswer BatchDialogs::messageBox(const QString& text, int style, const QString&) {
    if (style == platform::MessageStyle::YesNo) {
        return platform::MessageAnswer::Yes;
    }
    ++m_reports;
    const QString clear = m_terminal ? QStringLiteral("\r\033[K") : QString();
    PrintTo(m_errors, clear + QStringLiteral("quillbrook-import: ") + OneLine(text) + QLatin1Char('\n'));
    return platform::MessageAnswer::Ok;
}

QString BatchDialogs::inputBox(const QString&, const QString&, const QString&) {
    if (m_inputs.empty()) {
        return QString();
    }
    QString answer = m_inputs.front();
    m_inputs.pop_front();
    return answer;
}

QStringList BatchDialogs::openFileNames(const QString&, const QStringList&) {
    return {};
}

QString BatchDialogs::browseForFolder(const QString&, const QString&) {
    if (m_folders.empty()) {
        return QString();
    }
    QString folder = m_folders.front();
    m_folders.pop_front();
    return folder;
}

void BatchShell::yield() {
    QCoreApplication::processEvents();
    if (platform::ReceivedStopSignal() != 0) {
        throw platform::Abandoned{};
    }
}

QString BatchSettings::getSetting(const QString& application, const QString& section, const QString& key,
                                  const QString& defaultValue) {
    const auto found = m_values.find(application + QLatin1Char('/') + section + QLatin1Char('/') + key);
    return found == m_values.end() ? defaultValue : found->second;
}

void BatchSettings::saveSetting(const QString& application, const QString& section, const QString& key,
                                const QString& value) {
    m_values[application + QLatin1Char('/') + section + QLatin1Char('/') + key] = value;
}

}  // namespace quillbrook::cli
