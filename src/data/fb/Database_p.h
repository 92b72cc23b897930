#pragma once

#include "data/fb/Client_p.h"
#include "data/fb/Database.h"

#include <QStringList>
#include <map>
#include <memory>

namespace fb {

class Statement;

struct Database::Impl {
    ConnectionParams params;
    Firebird::IAttachment* attachment = nullptr;
    int generation = 0;
    int activeTransactions = 0;

    // What batches of a statement text need to go as blocks: whether they
    // can, and the declared types of its parameters.
    struct BlockShape {
        bool blockable = false;
        QStringList types;
    };
    std::map<QString, BlockShape> blockShapes;
    // The blocks themselves, prepared once per connection. They hold this
    // connection without owning it and go before it does.
    std::map<QString, std::unique_ptr<Statement>> blocks;
    // Statements kept prepared for the callers of kept().
    std::map<QString, std::unique_ptr<Statement>> kept;

    ~Impl();
    Firebird::IAttachment* requireAttachment();
};

} // namespace fb
