#include "application.h"

#include <QApplication>

namespace quillbrook::app {

int RunApplication(int argc, char* argv[]) {
    QApplication application(argc, argv);
    return 0;
}

}  // namespace quillbrook::app
