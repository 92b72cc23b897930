#include "money/SettlementPosting.h"

#include "data/Decimal.h"
#include "data/fb/Error.h"
#include "data/fb/RetriedTransaction.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <map>

namespace SettlementPosting {

namespace {

struct Header {
    const Settlements::Kind* kind = nullptr;
    bool confirmed = false;
    bool fromAdvance = false;
    QString partner;
    QString account;
    Decimal total;
};

Header lockHeader(fb::Transaction& tr, const QString& billCode)
{
    const auto row = fb::queryOneKept(tr,
                                      QStringLiteral("SELECT BILLTYPE, ISSH, YSYF, CUSCODE, BANKCODE, BILLMONEY FROM "
                                                     "SKFKBILL WHERE BILLCODE=:c WITH LOCK"),
                                      {{QStringLiteral("c"), billCode}});
    if (!row)
        throw fb::Error(QStringLiteral("单据不存在：") + billCode);
    const fb::Row& r = *row;
    Header h;
    const int type = r[0].isNull() ? 0 : static_cast<int>(r[0].toInt());
    h.kind = type == 1 ? &Settlements::receipts() : type == 2 ? &Settlements::payments() : nullptr;
    if (!h.kind)
        throw fb::Error(QStringLiteral("单据类型不能审核：") + billCode);
    h.confirmed = !r[1].isNull() && r[1].toBool();
    h.fromAdvance = !r[2].isNull() && r[2].toBool();
    h.partner = r[3].toString();
    h.account = r[4].toString();
    h.total = r[5].isNull() ? Decimal() : r[5].toDecimal();
    return h;
}

// The change of each document's received or paid amount, per table, in the
// order of the lines.
struct Change {
    QString document;
    Decimal amount;
};

// A document's amount due: YSMONEY of a trade bill, BILLMONEY of an opening
// balance.
QString dueColumn(const QString& table)
{
    return table == u"BUSBILL" ? QStringLiteral("YSMONEY") : QStringLiteral("BILLMONEY");
}

// The relative change of one document; when confirming, a change that would
// take the received amount past the amount due changes nothing.
QString changeSql(const QString& table, bool confirming)
{
    const QString due = dueColumn(table);
    QString sql = QStringLiteral("UPDATE %1 SET GETEDMONEY = COALESCE(GETEDMONEY, 0) + :d").arg(table);
    if (table == u"BUSBILL")
        sql += QStringLiteral(", ISOVER = (COALESCE(GETEDMONEY, 0) + :d = YSMONEY)");
    sql += QStringLiteral(" WHERE BILLCODE = :c");
    if (confirming)
        sql +=
            QStringLiteral(" AND (CAST(:d AS NUMERIC(18,4)) <= 0 OR COALESCE(GETEDMONEY, 0) + :d <= COALESCE(%1, 0))")
                .arg(due);
    return sql;
}

// Why a batch of changes did not change every row: the first document that
// is gone or owes less than its change.
Result refusedChange(fb::Transaction& tr, const QString& table, const std::vector<Change>& changes)
{
    for (const Change& c : changes) {
        const auto row =
            fb::queryOneKept(tr,
                             QStringLiteral("SELECT COALESCE(GETEDMONEY, 0), COALESCE(%1, 0) FROM %2 WHERE BILLCODE=:c")
                                 .arg(dueColumn(table), table),
                             {{QStringLiteral("c"), c.document}});
        if (!row)
            return {Outcome::DocumentMissing, c.document};
        if (c.amount > Decimal() && (*row)[0].toDecimal() + c.amount > (*row)[1].toDecimal())
            return {Outcome::OverSettled, c.document};
    }
    // Two lines of one document, together too much.
    return {Outcome::OverSettled, changes.empty() ? QString() : changes.front().document};
}

Result post(fb::Database& db, const QString& billCode, const QString& operatorName, bool confirming)
{
    return fb::runRetried(
        db,
        [&](fb::Transaction& tr) -> Result {
            const Header h = lockHeader(tr, billCode);
            if (h.confirmed == confirming)
                return {Outcome::AlreadyInState, {}};
            const auto lines =
                fb::queryKept(tr,
                              QStringLiteral("SELECT BUSBILLCODE, BILLTYPE, GETEDMONEY FROM SKFKBILL_2 WHERE "
                                             "BILLCODE=:c ORDER BY SH"),
                              {{QStringLiteral("c"), billCode}});
            if (lines.empty())
                return {Outcome::NoLines, {}};
            const int direction = confirming ? 1 : -1;
            std::map<QString, std::vector<Change>> byTable;
            for (const fb::Row& l : lines) {
                // A type no kind has changes nothing, as it always did.
                const Settlements::Document* d = Settlements::documentOf(*h.kind, l[1].toString());
                if (!d)
                    continue;
                const Decimal amount = l[2].isNull() ? Decimal() : l[2].toDecimal();
                byTable[d->table].push_back(
                    {l[0].toString().trimmed(), amount * Decimal::fromInt(d->sign * direction)});
            }
            for (const auto& [table, changes] : byTable) {
                std::vector<fb::Params> batch;
                for (const Change& c : changes)
                    batch.push_back({{QStringLiteral("d"), c.amount}, {QStringLiteral("c"), c.document}});
                if (fb::kept(tr.database(), changeSql(table, confirming)).executeBatch(tr, batch)
                    != static_cast<qint64>(batch.size()))
                    return refusedChange(tr, table, changes);
            }

            if (h.fromAdvance) {
                // Drawing on the advance takes it down; the balance must hold it.
                const Decimal change = h.total * Decimal::fromInt(-direction);
                QString sql = QStringLiteral("UPDATE ZLCUSTOM SET %1 = COALESCE(%1, 0) + :t WHERE CUSCODE=:c")
                                  .arg(h.kind->advanceColumn);
                if (confirming)
                    sql += QStringLiteral(" AND COALESCE(%1, 0) + :t >= 0").arg(h.kind->advanceColumn);
                if (fb::executeKept(tr, sql, {{QStringLiteral("t"), change}, {QStringLiteral("c"), h.partner}}) != 1) {
                    const bool exists = fb::queryOneKept(tr, QStringLiteral("SELECT 1 FROM ZLCUSTOM WHERE CUSCODE=:c"),
                                                         {{QStringLiteral("c"), h.partner}})
                                            .has_value();
                    return {exists ? Outcome::AdvanceShort : Outcome::PartnerMissing, h.partner};
                }
            } else {
                const Decimal change = h.total * Decimal::fromInt(h.kind->accountSign * direction);
                if (fb::executeKept(tr,
                                    QStringLiteral("UPDATE ZLBANK SET BANKMONEY = COALESCE(BANKMONEY, 0) + :t "
                                                   "WHERE BANKCODE=:c"),
                                    {{QStringLiteral("t"), change}, {QStringLiteral("c"), h.account}})
                    != 1)
                    return {Outcome::AccountMissing, h.account};
            }
            fb::executeKept(tr, QStringLiteral("UPDATE SKFKBILL SET ISSH=:s, SHMAN=:m WHERE BILLCODE=:c"),
                            {{QStringLiteral("s"), confirming},
                             {QStringLiteral("m"), operatorName},
                             {QStringLiteral("c"), billCode}});
            return {Outcome::Done, {}};
        },
        [](const Result& r) { return r.outcome == Outcome::Done; });
}

} // namespace

Result confirm(fb::Database& db, const QString& billCode, const QString& operatorName)
{
    return post(db, billCode, operatorName, true);
}

Result cancel(fb::Database& db, const QString& billCode, const QString& operatorName)
{
    return post(db, billCode, operatorName, false);
}

QString refusalText(const Settlements::Kind& kind, const Result& result)
{
    switch (result.outcome) {
    case Outcome::Done: return {};
    case Outcome::AlreadyInState: return QStringLiteral("单据已经处于该状态，不需执行此操作。");
    case Outcome::NoLines: return QStringLiteral("没有单据明细信息，审核失败。");
    case Outcome::OverSettled: return kind.overSettled.arg(result.subject);
    case Outcome::AdvanceShort: return kind.advanceShort;
    case Outcome::DocumentMissing: return QStringLiteral("单据“%1”已不存在，审核没有执行。").arg(result.subject);
    case Outcome::AccountMissing: return QStringLiteral("结算帐户“%1”不存在，审核没有执行。").arg(result.subject);
    case Outcome::PartnerMissing: return QStringLiteral("往来单位“%1”不存在，审核没有执行。").arg(result.subject);
    }
    return {};
}

} // namespace SettlementPosting
