// A whole import run, in either mode, of up to three files cut from the input, followed by a save as .xlsx:
// nothing fails, nothing is left behind in the temporary folder, no descriptor stays open after the import or
// the save.
#include "fuzzsupport.h"
#include "import/importrun.h"
#include "support/fakes.h"
#include "workbook/workbookapplication.h"
#include "workbook/workbookautomation.h"
#include "workbook/workbookfile.h"

#include <QDir>

using namespace quillbrook;

namespace {

/// Nobody watches a fuzzed run.
class NoProgress final : public import::ImportProgress {
public:
    void setValue(double) override {}
    void setText(const QString&) override {}
    void yield() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const QString temp = fuzz::WorkFolder() + QStringLiteral("/temp");
    QDir().mkpath(temp);
    qputenv("TEMP", QFile::encodeName(temp));

    const QList<QByteArray> sources = fuzz::Bytes(data + 1, size - 1).split('\x1e').mid(0, 3);
    testing::RecordingReporter reporter;
    NoProgress progress;
    const auto fileSystem = platform::CreateFileSystemObject();
    workbook::WorkbookAutomation excel;
    std::shared_ptr<platform::ExcelApplication> target;
    {
        fuzz::DescriptorGuard descriptors;
        QStringList files;
        for (qsizetype index = 0; index < sources.size(); ++index) {
            files << fuzz::WriteInput(QStringLiteral("in%1.csv").arg(index), sources[index]);
        }
        import::ImportOptions options;
        options.mode = data[0] % 2 == 0 ? import::ImportMode::OneSheet : import::ImportMode::SeparateSheets;
        target = import::RunImport(files, options,
                                   import::ImportParts{*fileSystem, excel, progress, reporter, QString()})
                     .workbook;
        fuzz::Check(reporter.events.empty(), "the import reported a failure");
        fuzz::Check(QDir(temp).isEmpty(), "the import left something in the temporary folder");
    }
    {
        fuzz::DescriptorGuard descriptors;
        fuzz::Check(target != nullptr, "no workbook was made");
        auto* book = static_cast<workbook::WorkbookApplication*>(target.get())->activeWorkbook();
        fuzz::Check(book != nullptr, "no workbook was shown");
        workbook::SaveWorkbookAs(*book, fuzz::WorkFolder() + QStringLiteral("/out.xlsx"));
        target->quit();
    }
    return 0;
}
