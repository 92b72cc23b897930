/*
 * Runs a select with its text columns cut to kNarrowWidth on a server, and runs it once more uncut
 * when any row reports a longer value, so callers always get full values.
 */
#include "data/fb/NarrowRead.h"

namespace fb {

namespace {

QString plainSql(const NarrowSelect& s)
{
    return QStringLiteral("SELECT ") + s.columns.join(QStringLiteral(", ")) + QLatin1Char(' ') + s.rest;
}

// The cut columns keep their names; one more column at the end says whether
// the row had a longer value.
QString narrowSql(const NarrowSelect& s)
{
    QStringList list;
    QStringList tooLong;
    for (const QString& c : s.columns) {
        if (!s.textColumns.contains(c, Qt::CaseInsensitive)) {
            list << c;
            continue;
        }
        // For a column NAME this gives "CAST(SUBSTRING(NAME FROM 1 FOR 100) AS VARCHAR(100)) AS
        // NAME", tested by "CHAR_LENGTH(NAME) > 100".
        list << QStringLiteral("CAST(SUBSTRING(%1 FROM 1 FOR %2) AS VARCHAR(%2)) AS %1").arg(c).arg(kNarrowWidth);
        tooLong << QStringLiteral("CHAR_LENGTH(%1) > %2").arg(c).arg(kNarrowWidth);
    }
    list << QStringLiteral("IIF(%1, 1, 0) AS NARROW$CUT").arg(tooLong.join(QStringLiteral(" OR ")));
    return QStringLiteral("SELECT ") + list.join(QStringLiteral(", ")) + QLatin1Char(' ') + s.rest;
}

} // namespace

std::vector<Row> queryNarrow(Transaction& tr, const NarrowSelect& select, const Params& params)
{
    // Embedded connections and selects without text columns read uncut at once.
    if (tr.database().params().isEmbedded() || select.textColumns.isEmpty())
        return queryKept(tr, plainSql(select), params);
    std::vector<Row> rows = queryKept(tr, narrowSql(select), params);
    // The flag column follows the select list, so its index equals the column count.
    const int flag = static_cast<int>(select.columns.size());
    // A single cut row discards the whole narrow result.
    for (const Row& r : rows)
        if (r[flag].toInt() != 0)
            return queryKept(tr, plainSql(select), params);
    return rows;
}

} // namespace fb
