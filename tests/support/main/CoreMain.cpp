// Entry point of the test programs that need no windows: a Qt core
// application (sockets, processes, timers) around the GoogleTest run.

#include "data/PasswordHash.h"
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Hashes at the shipped cost would make every operator a test creates
    // take a third of a second; the hashing tests set their own counts.
    PasswordHash::setIterations(1000);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
