// Entry point of the screen tests: the program's application object
// (off-screen under test.sh) around the GoogleTest run.

#include "app/ProgramApplication.h"
#include "data/PasswordHash.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ProgramApplication app(argc, argv); // the program's own, last-resort handler included
    // Hashes at the shipped cost would make every operator a test creates
    // take a third of a second; the hashing tests set their own counts.
    PasswordHash::setIterations(1000);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
