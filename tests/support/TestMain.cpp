#include "Application.h"
#include "TestEnv.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    TestEnv::prepareProcess();
    Application::prepareProcess();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    TestEnv::installListeners();
    return RUN_ALL_TESTS();
}
