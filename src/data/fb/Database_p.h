#pragma once

#include "data/fb/Client_p.h"
#include "data/fb/Database.h"

namespace fb {

struct Database::Impl {
    ConnectionParams params;
    Firebird::IAttachment* attachment = nullptr;
    int generation = 0;
    int activeTransactions = 0;

    ~Impl();
    Firebird::IAttachment* requireAttachment();
};

} // namespace fb
