// A whole import run, in either mode, of up to three files cut from the input, followed by a save as .xlsx:
// nothing fails, nothing is left behind in the temporary folder, no descriptor stays open after the import or
// the save.
#include "fuzzsupport.h"
#include "import/importrun.h"
#include "platform/apptitle.h"
#include "support/fakedialogs.h"
#include "support/fakes.h"
#include "workbook/workbookapplication.h"
#include "workbook/workbookautomation.h"
#include "workbook/workbookfile.h"

#include <QDir>

using namespace quillbrook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const QString temp = fuzz::WorkFolder() + QStringLiteral("/temp");
    QDir().mkpath(temp);
    qputenv("TEMP", QFile::encodeName(temp));
    platform::SetApplicationTitle(QStringLiteral("Quillbrook"));

    const QList<QByteArray> sources = fuzz::Bytes(data + 1, size - 1).split('\x1e').mid(0, 3);
    testing::FakeMainWindow window;
    testing::FakeDialogs dialogs;
    testing::FakeSettings settings;
    testing::FakeShell shell;
    const auto fileSystem = platform::CreateFileSystemObject();
    workbook::WorkbookAutomation excel(workbook::Display::Headless);
    {
        fuzz::DescriptorGuard descriptors;
        window.oneSheetMode = data[0] % 2 == 0;
        for (qsizetype index = 0; index < sources.size(); ++index) {
            window.list.add(fuzz::WriteInput(QStringLiteral("in%1.csv").arg(index), sources[index]));
        }
        platform::Ports ports{window, dialogs, settings, *fileSystem, shell, excel};

        import::PushButton2_Click(ports);
        fuzz::Check(dialogs.boxes.empty(), "the import reported a failure");
        fuzz::Check(QDir(temp).isEmpty(), "the import left something in the temporary folder");
    }
    {
        fuzz::DescriptorGuard descriptors;
        const auto target = excel.attach();
        auto* book = static_cast<workbook::WorkbookApplication*>(target.get())->activeWorkbook();
        fuzz::Check(book != nullptr, "no workbook was shown");
        workbook::SaveWorkbookAs(*book, fuzz::WorkFolder() + QStringLiteral("/out.xlsx"));
        target->quit();
    }
    return 0;
}
