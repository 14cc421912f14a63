// Runs the calculator tests inside the program's own application object.
#include <gtest/gtest.h>

#include "calculator/platform/GuardedApplication.h"
#include "calculator/platform/PlatformTexts.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    velmora::GuardedApplication app(argc, argv);
    velmora::LoadPlatformTexts();  // as the program does
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
