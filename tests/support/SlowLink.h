#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// A TCP relay on 127.0.0.1 that stands for a slow network between the program
// and a loopback Firebird server: every chunk of bytes is passed on after a
// one-way delay, in order, and the request/answer turns are counted (a turn
// is a request that follows an answer, so a round trip). It listens and
// connects on loopback only, and stops with the object.
class SlowLink {
public:
    SlowLink(quint16 targetPort, std::chrono::microseconds oneWay);
    ~SlowLink();
    SlowLink(const SlowLink&) = delete;
    SlowLink& operator=(const SlowLink&) = delete;

    quint16 port() const { return port_; }
    // Round trips since the last reset.
    qint64 turns() const { return turns_.load(); }
    void resetTurns() { turns_ = 0; }
    void setDelay(std::chrono::microseconds oneWay) { delayUs_ = oneWay.count(); }

private:
    void run();

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    quint16 port_ = 0;
    quint16 target_ = 0;
    std::atomic<qint64> delayUs_{0};
    std::atomic<qint64> turns_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
