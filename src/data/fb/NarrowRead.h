#pragma once

#include "data/fb/Statement.h"

#include <QStringList>

namespace fb {

// A select whose wide text columns a server sends cut to a narrow width.
// The client asks a server for rows in batches sized by the declared width
// of a row: 200 bill lines of VARCHAR(1000) columns take eight answers, cut
// to 100 characters they take one. A value longer than the cut makes the
// whole select run again uncut, so nothing is ever read short.
struct NarrowSelect {
    QStringList columns;     // the select list, in order
    QStringList textColumns; // those of `columns` worth cutting
    QString rest;            // "FROM … WHERE … ORDER BY …", may end in WITH LOCK
};

// The statements are kept on the connection (see kept()). The embedded
// engine, which has no answers to save, reads the columns as they are.
std::vector<Row> queryNarrow(Transaction& tr, const NarrowSelect& select, const Params& params = {});

// The width the text columns are cut to.
constexpr int kNarrowWidth = 100;

} // namespace fb
