// Entry of the widget tests: one QApplication on the offscreen platform for
// the whole run, created before any test touches a widget. The worker
// threads end before it goes, as in the program.
#include "platform/workers.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    plat::endWorkers();
    return result;
}
