#pragma once

#include "data/fb/Database.h"

namespace fb {

// What the engine's own validation (as "gfix -validate -full -no_update")
// finds wrong in a database file: pages of the wrong kind or unreadable,
// broken records, index and pointer pages. It needs the file to itself, and
// on a set that is in use elsewhere it fails; run it on a copy.
struct ValidationErrors {
    long pages = 0;
    long records = 0;
    long blobPages = 0;
    long dataPages = 0;
    long indexPages = 0;
    long pointerPages = 0;
    long transactionPages = 0;

    long total() const
    {
        return pages + records + blobPages + dataPages + indexPages + pointerPages + transactionPages;
    }
};

// Validates the embedded database of `params` without repairing anything.
// Throws fb::Error when the file cannot be opened as a database.
ValidationErrors validate(const ConnectionParams& params);

} // namespace fb
