/*
 * Runs every test in the prepared process environment and deletes the temporary home only after
 * the last test.
 */
#include "Application.h"
#include "TestEnv.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    TestEnv::prepareProcess();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    TestEnv::installListeners();
    const int result = RUN_ALL_TESTS();
    TestEnv::removeHome();
    return result;
}
