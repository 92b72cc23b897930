#pragma once

#include <atomic>
#include <thread>

// Runs both actions as close together as two threads allow: two workstations
// pressing the same button at the same moment.
template <typename A, typename B>
void atOnce(A a, B b)
{
    std::atomic<int> ready{0};
    auto start = [&ready] {
        ++ready;
        while (ready.load() < 2) {}
    };
    std::thread first([&] {
        start();
        a();
    });
    std::thread second([&] {
        start();
        b();
    });
    first.join();
    second.join();
}
