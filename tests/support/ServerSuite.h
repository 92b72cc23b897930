#pragma once

#include "support/FirebirdServer.h"

#include <gtest/gtest.h>

// A test suite whose tests share one loopback Firebird server, started
// before the first test of the suite and stopped after the last.
class ServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new FirebirdServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    static inline FirebirdServer* server = nullptr;
};
