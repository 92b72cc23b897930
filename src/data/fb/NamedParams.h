#pragma once

#include <QString>
#include <QStringList>

namespace fb {

// SQL with named parameters (":sCode") rewritten to the engine's positional
// form ("?"). Names are kept upper-cased, one entry per position, so the same
// name used twice fills two positions. Text inside string literals, quoted
// identifiers and comments is left alone. Plain "?" markers are allowed too;
// their entry is empty.
struct NamedParams {
    QString sql;
    QStringList names;

    static NamedParams parse(const QString& sql);
};

} // namespace fb
