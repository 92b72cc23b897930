// Entry point of the test programs that need no windows: a Qt core
// application (sockets, processes, timers) around the GoogleTest run.

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
