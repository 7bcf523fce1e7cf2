// main() of every Qt test program: one QApplication, the offscreen platform unless the
// environment names another, and the message-box service in recording mode.

#include <QApplication>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/MessageBoxService.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    qv::platform::MessageBoxService::instance().setRecording(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
