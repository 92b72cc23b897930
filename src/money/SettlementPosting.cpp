#include "money/SettlementPosting.h"

#include "money/SettlementStore.h"

#include "data/Decimal.h"
#include "data/fb/Error.h"
#include "data/fb/RetriedTransaction.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <algorithm>
#include <map>

namespace SettlementPosting {

namespace {

// The change of each document's received or paid amount, per table, in the
// order of the lines.
struct Change {
    QString document;
    Decimal amount;
};

// The relative change of one document. A line larger than the amount still
// owed is taken as it is (the document then shows a negative outstanding
// amount): the change is relative, so receipts confirmed at once still add up.
QString changeSql(const QString& table)
{
    QString sql = QStringLiteral("UPDATE %1 SET GETEDMONEY = COALESCE(GETEDMONEY, 0) + :d").arg(table);
    if (table == u"BUSBILL")
        sql += QStringLiteral(", ISOVER = (COALESCE(GETEDMONEY, 0) + :d = YSMONEY)");
    return sql + QStringLiteral(" WHERE BILLCODE = :c");
}

// The first document of a batch that did not change: it is gone.
Result missingDocument(fb::Transaction& tr, const QString& table, const std::vector<Change>& changes)
{
    for (const Change& c : changes)
        if (!fb::queryOneKept(tr, QStringLiteral("SELECT 1 FROM %1 WHERE BILLCODE=:c").arg(table),
                              {{QStringLiteral("c"), c.document}}))
            return {Outcome::DocumentMissing, c.document};
    return {Outcome::DocumentMissing, changes.empty() ? QString() : changes.front().document};
}

const Settlements::Kind* kindOf(int billType)
{
    return billType == 1 ? &Settlements::receipts() : billType == 2 ? &Settlements::payments() : nullptr;
}

Result post(fb::Database& db, const QString& billCode, const QString& operatorName, bool confirming,
            const QByteArray& saved)
{
    return fb::runRetried(
        db,
        [&](fb::Transaction& tr) -> Result {
            const auto bill = SettlementStore::read(tr, billCode, true);
            if (!bill) {
                if (!saved.isEmpty())
                    return {Outcome::Changed, {}};
                throw fb::Error(QStringLiteral("单据不存在：") + billCode);
            }
            const Settlements::Kind* kind = kindOf(bill->billType);
            if (!kind)
                throw fb::Error(QStringLiteral("单据类型不能审核：") + billCode);
            const SettlementStore::Header& h = bill->header;
            if (bill->confirmed == confirming)
                return {Outcome::AlreadyInState, {}};
            if (!saved.isEmpty() && SettlementStore::fingerprint(*kind, h, bill->lines) != saved)
                return {Outcome::Changed, {}};
            if (bill->lines.empty())
                return {Outcome::NoLines, {}};
            const int direction = confirming ? 1 : -1;
            std::map<QString, std::vector<Change>> byTable;
            for (const SettlementStore::Line& l : bill->lines) {
                // A type no kind has changes nothing, as it always did.
                const Settlements::Document* d = Settlements::documentOf(*kind, l.typeText);
                if (!d)
                    continue;
                byTable[d->table].push_back({l.document.trimmed(), l.amount * Decimal::fromInt(d->sign * direction)});
            }
            // Documents in the order of their numbers, whatever the lines' order:
            // two receipts of the same documents then lock them the same way round.
            for (auto& [table, changes] : byTable) {
                std::stable_sort(changes.begin(), changes.end(),
                                 [](const Change& a, const Change& b) { return a.document < b.document; });
                std::vector<fb::Params> batch;
                for (const Change& c : changes)
                    batch.push_back({{QStringLiteral("d"), c.amount}, {QStringLiteral("c"), c.document}});
                // Row by row (embedded) a lost row leaves the earlier ones
                // changed: the savepoint takes the batch back as one.
                const qint64 changed = fb::retryStep(
                    tr, [&] { return fb::kept(tr.database(), changeSql(table)).executeBatch(tr, batch); }, true);
                if (changed != static_cast<qint64>(batch.size()))
                    return missingDocument(tr, table, changes);
            }

            if (h.fromAdvance) {
                // Drawing on the advance takes it down; the balance must hold it.
                const Decimal change = h.billMoney * Decimal::fromInt(-direction);
                QString sql = QStringLiteral("UPDATE ZLCUSTOM SET %1 = COALESCE(%1, 0) + :t WHERE CUSCODE=:c")
                                  .arg(kind->advanceColumn);
                if (confirming)
                    sql += QStringLiteral(" AND COALESCE(%1, 0) + :t >= 0").arg(kind->advanceColumn);
                const fb::Params params{{QStringLiteral("t"), change}, {QStringLiteral("c"), h.cusCode}};
                if (fb::retryStep(tr, [&] { return fb::executeKept(tr, sql, params); }) != 1) {
                    const bool exists = fb::queryOneKept(tr, QStringLiteral("SELECT 1 FROM ZLCUSTOM WHERE CUSCODE=:c"),
                                                         {{QStringLiteral("c"), h.cusCode}})
                                            .has_value();
                    return {exists ? Outcome::AdvanceShort : Outcome::PartnerMissing, h.cusCode};
                }
            } else {
                const Decimal change = h.billMoney * Decimal::fromInt(kind->accountSign * direction);
                const auto addToAccount = [&] {
                    return fb::executeKept(tr,
                                           QStringLiteral("UPDATE ZLBANK SET BANKMONEY = COALESCE(BANKMONEY, 0) + :t "
                                                          "WHERE BANKCODE=:c"),
                                           {{QStringLiteral("t"), change}, {QStringLiteral("c"), h.bankCode}});
                };
                if (fb::retryStep(tr, addToAccount) != 1)
                    return {Outcome::AccountMissing, h.bankCode};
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

Result confirm(fb::Database& db, const QString& billCode, const QString& operatorName, const QByteArray& saved)
{
    return post(db, billCode, operatorName, true, saved);
}

Result cancel(fb::Database& db, const QString& billCode, const QString& operatorName)
{
    return post(db, billCode, operatorName, false, {});
}

QString refusalText(const Settlements::Kind& kind, const Result& result)
{
    switch (result.outcome) {
    case Outcome::Done: return {};
    case Outcome::AlreadyInState: return QStringLiteral("单据已经处于该状态，不需执行此操作。");
    case Outcome::NoLines: return QStringLiteral("没有单据明细信息，审核失败。");
    case Outcome::AdvanceShort: return kind.advanceShort;
    case Outcome::DocumentMissing: return QStringLiteral("单据“%1”已不存在，审核没有执行。").arg(result.subject);
    case Outcome::AccountMissing: return QStringLiteral("结算帐户“%1”不存在，审核没有执行。").arg(result.subject);
    case Outcome::PartnerMissing: return QStringLiteral("往来单位“%1”不存在，审核没有执行。").arg(result.subject);
    case Outcome::Changed: return QStringLiteral("该单据已在其他地方被修改，请关闭后重新打开再审核。");
    }
    return {};
}

} // namespace SettlementPosting
