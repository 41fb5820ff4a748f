#include "application.h"

#include "app/help.h"
#include "app/samplefiles.h"
#include "app/startup.h"
#include "ui/form1.h"
#include "ui/qtdialogs.h"

#include <QApplication>

namespace quillbrook::app {

void ConnectAppCommands(ui::Form1& form, platform::Ports& ports, const QString& programFolder) {
    form.setCommand(*form.pushButton5(), [&ports] { PushButton5_Click(ports.dialogs); });
    form.setCommand(*form.pushButton7(),
                    [&ports, programFolder] { PushButton7_Click(ports, programFolder); });
}

int RunApplication(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // TODO: create the real ports and the window once the platform and workbook parts are in place.
    return 0;
}

}  // namespace quillbrook::app
