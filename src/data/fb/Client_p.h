#pragma once

// Internal to the database layer: the Firebird client entry points and the
// status check that turns an engine error into fb::Error. Nothing outside
// src/data/fb includes this header.

#include <firebird/Interface.h>

#include <QString>

namespace fb::detail {

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// Owns one IStatus for a sequence of calls; check() throws fb::Error with the
// engine's formatted message when the last call failed.
class Status {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* operator&() { return &wrapper_; }
    Firebird::CheckStatusWrapper* get() { return &wrapper_; }
    bool failed() const;
    void check(const QString& context = {});
    void clear() { wrapper_.init(); }

private:
    Firebird::IStatus* status_;
    Firebird::CheckStatusWrapper wrapper_;
};

// Firebird's fixed charset numbers used in message metadata.
constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUnicodeFss = 3;

} // namespace fb::detail
