/*
 * Hands the command line to RunApplication and returns its exit code.
 */
#include "app/application.h"

int main(int argc, char* argv[]) {
    return quillbrook::app::RunApplication(argc, argv);
}
