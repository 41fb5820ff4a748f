/*
 * Runs the program's start-up against the hidden main window and supplies the small parsers it
 * needs. Form_Load walks a fixed sequence of steps, each under one error trap with a numbered
 * label, so a failure is reported with that label and the next step still runs. The helpers here
 * (the title rule, truth-value parsing, pointer and skin loading) are the bodies of several of
 * those steps. The return value tells RunApplication whether to show the window at all.
 */
#include "startup.h"

#include "app/appicon.h"
#include "app/samplefiles.h"
#include "base/failure.h"
#include "import/excelhelpers.h"
#include "platform/apptitle.h"
#include "platform/errorbox.h"
#include "platform/filesystem.h"
#include "platform/settings.h"
#include "text/characters.h"
#include "text/regularfile.h"
#include "ui/form1.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPalette>
#include <QPixmap>
#include <QtEndian>

#include <cmath>

namespace quillbrook::app {

namespace {

constexpr qsizetype MaxTitleLength = 40;
constexpr int HomePageChance = 100;
constexpr int HomePageDraw = 7;

QString programFile(const QString& programFolder, const char* name) {
    return programFolder + QLatin1Char('/') + QString::fromLatin1(name);
}

// Only a regular file is read: a FIFO or a device of that name must not hold up start-up.
QByteArray readWholeFile(const QString& path) {
    return text::ReadWholeFile(path);
}

/// A .cur file names its hot spot where an .ico file keeps planes and bit count (first directory entry).
QPoint curHotSpot(const QByteArray& bytes) {
    // A .cur or .ico file opens with a 6-byte header (reserved, type, count) followed by 16-byte
    // directory entries.
    constexpr int headerSize = 6;
    constexpr int entrySize = 16;
    if (bytes.size() < headerSize + entrySize) {
        return {-1, -1};
    }
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    // Type 2 marks a cursor; anything else, such as an icon, yields {-1, -1}, which QCursor takes
    // as the image's centre.
    if (qFromLittleEndian<quint16>(data) != 0 || qFromLittleEndian<quint16>(data + 2) != 2) {
        return {-1, -1};
    }
    // Bytes 4 and 6 of the first directory entry hold the hot spot's x and y.
    return {qFromLittleEndian<quint16>(data + headerSize + 4),
            qFromLittleEndian<quint16>(data + headerSize + 6)};
}

/// Whether a path names a file the skin may come from: a plain, visible file (not a folder).
bool isNormalFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.fileName().startsWith(QLatin1Char('.'));
}

}  // namespace

QString TitleFromProductName(const QString& productName) {
    QString title = productName;
    // The loop cuts before it tests, so "Quill Brook Tools" becomes "Quill Brook" even though it
    // was already short enough.
    do {
        const qsizetype lastSpace = title.lastIndexOf(QLatin1Char(' '));
        if (lastSpace < 0) {
            // With no space left, a 50-letter word keeps its first 40 whole characters and a
            // 10-letter one stays whole.
            return text::LeftWholeCharacters(title, MaxTitleLength);
        }
        title.truncate(lastSpace);
    } while (title.size() > MaxTitleLength);
    return title;
}

bool ReadTruthValue(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (trimmed.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    // " 1 " gives true, "0" and "0.0" give false, "2.5" gives true, and "yes" throws.
    bool isNumber = false;
    const double number = QLocale::c().toDouble(trimmed, &isNumber);
    // Only real numbers are numbers: the C locale also reads "inf" and "nan".
    if (!isNumber || !std::isfinite(number)) {
        throw base::Failure(base::KnownFailure::TypeMismatch);
    }
    return number != 0.0;
}

QCursor LoadPointerImage(const QString& path) {
    const QByteArray bytes = readWholeFile(path);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The suffix is only a hint: deciding from content lets a misnamed file still load.
    QImageReader reader(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        throw base::Failure::aboutFile(path, reader.errorString(), base::FailureNumber::InvalidCall);
    }
    const QPoint hotSpot = curHotSpot(bytes);
    return QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
}

void ApplySkin(ui::Form1& form, const QString& programFolder) {
    const QString skinFile = programFolder + QStringLiteral("/x/o.cjs");
    if (!isNormalFile(skinFile)) {
        return;
    }
    // The colours change before the sheet is read, so a read failure leaves them button-face
    // without the style sheet.
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    ui::Form1::setBackColor(form, buttonFace);
    for (QWidget* control : form.framesAndOptions()) {
        ui::Form1::setBackColor(*control, buttonFace);
    }
    form.setStyleSheet(QString::fromUtf8(readWholeFile(skinFile)));
}

bool Form_Load(ui::Form1& form, platform::Ports& ports, const QString& programFolder) {
    using platform::SettingKey::Option1;
    using platform::SettingKey::Option2;
    using platform::SettingKey::Snapshot;

    platform::ErrorBoxReporter errorBox(ports.dialogs);
    platform::Trap trap(errorBox, platform::HandlerLocation::Form_Load());
    trap.step(StartupLine::Skin, [&] { ApplySkin(form, programFolder); });

    const QString pointerFile = programFile(programFolder, "HAND-M.CUR");
    if (trap.test(StartupLine::PointerTest, [&] { return platform::PathExists(pointerFile); })) {
        trap.step(StartupLine::PointerImage, [&] { form.setMouseIcon(LoadPointerImage(pointerFile)); });
    }

    trap.step(StartupLine::HomePageAndSamples, [&] {
        ports.shell.randomize();
        // For rnd() in [0, 1) the draw runs 1..100, so the home page opens on about one start in
        // 100.
        const int draw = static_cast<int>(std::floor(ports.shell.rnd() * HomePageChance)) + 1;
        if (draw == HomePageDraw) {
            ports.shell.openUrl(QString::fromLatin1(HomePageAddress));
        }
    });

    // Recording runs only while the Snapshot setting is empty, which also holds after an empty
    // Samples folder was recorded.
    if (trap.test(StartupLine::HomePageAndSamples,
                  [&] { return platform::GetSetting(ports.settings, Snapshot, QString()).isEmpty(); })) {
        trap.step(StartupLine::HomePageAndSamples,
                  [&] { RecordSampleFiles(ports.settings, ports.fileSystem, ports.shell, programFolder); });
    }

    const QString productName = QString::fromLatin1(ProductName);
    trap.step(StartupLine::Title, [&] { form.setWindowTitle(productName); });
    trap.step(StartupLine::Title, [&] { form.setWindowIcon(ApplicationIcon()); });
    // The application title is derived by the title rule, while the window caption keeps the
    // product name whole.
    trap.step(StartupLine::Title, [&] { platform::SetApplicationTitle(TitleFromProductName(productName)); });

    trap.step(StartupLine::ColumnHeader,
              [&] { form.listView1()->addColumnHeader(QStringLiteral("CSV Files")); });
    trap.step(StartupLine::ColumnWidth, [&] { form.setColumnHeaderWidthTwips(0, 7000); });

    // A missing Option1 reads as "1", so true; a missing Option2 reads as "0", so false. A stored
    // value that is neither fails with Type mismatch under its own label.
    trap.step(StartupLine::Option1, [&] {
        form.setOption1Value(
            ReadTruthValue(platform::GetSetting(ports.settings, Option1, QStringLiteral("1"))));
    });
    trap.step(StartupLine::Option2, [&] {
        form.setOption2Value(
            ReadTruthValue(platform::GetSetting(ports.settings, Option2, QStringLiteral("0"))));
    });

    bool ended = false;
    // If CheckExcelInstalled calls this, Form_Load returns false and RunApplication returns
    // without showing the window.
    const auto endProgram = [&ended] { ended = true; };
    trap.step(StartupLine::SpreadsheetCheck,
              [&] { import::CheckExcelInstalled(ports.excel, ports.dialogs, endProgram); });
    return !ended;
}

}  // namespace quillbrook::app
