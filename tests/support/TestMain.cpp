/*
 * Runs the tests with the reset listener installed before the first case.
 */
#include <gtest/gtest.h>

#include "support/TestEnvironment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::InstallResetListener();
    return RUN_ALL_TESTS();
}
