/*
 * Moves money when an advance or income/expense record is confirmed, and moves it back when the
 * record is cancelled, through one shared post routine run in fb::runRetried. The routine locks
 * the record's row and checks its state. When a saved fingerprint is given, it also checks that
 * the stored record still matches. It then updates the partner's advance balance (advances only),
 * then the account balance, and finally ISSH and SHMAN. runRetried gets a predicate that treats
 * only Done as success, and every outcome is returned as a value for outcomeText to word.
 */
#include "money/MoneyRecordPosting.h"

#include "money/MoneyRecordStore.h"

#include "data/Decimal.h"
#include "data/fb/RetriedTransaction.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace MoneyRecordPosting {

namespace {

const QString kIncome = QStringLiteral("日常收入");

// An empty saved means the call came from the list. A missing row is then Missing; with a
// fingerprint it is Changed, because the record the entry screen saved is gone.
Outcome post(fb::Database& db, Table table, const QString& billCode, const QString& operatorName, bool confirming,
             const QByteArray& saved)
{
    const bool advances = table == Table::Advances;
    const QString name = advances ? QStringLiteral("YSYFMONEY") : QStringLiteral("SZBILL");
    // BILLTYPE of an advance (1 receipt, 2 payment), SZTYPE of income and expenses.
    const QString kindColumn = advances ? QStringLiteral("BILLTYPE") : QStringLiteral("SZTYPE");
    return fb::runRetried(
        db,
        [&](fb::Transaction& tr) {
            const auto row = fb::queryOneKept(
                tr, QStringLiteral("SELECT * FROM %1 WHERE BILLCODE=:c WITH LOCK").arg(name),
                {{QStringLiteral("c"), billCode}});
            if (!row)
                return saved.isEmpty() ? Outcome::Missing : Outcome::Changed;
            const fb::Row& r = *row;
            // A NULL ISSH counts as unconfirmed, so cancelling a record that was never confirmed
            // gives AlreadyInState.
            if ((!r[u"ISSH"].isNull() && r[u"ISSH"].toBool()) == confirming)
                return Outcome::AlreadyInState;
            const MoneyRecordStore::Record stored = MoneyRecordStore::fromRow(r);
            if (!saved.isEmpty() && MoneyRecordStore::fingerprint(stored) != saved)
                return Outcome::Changed;
            const fb::Value& kind = r[kindColumn];
            const Decimal amount = stored.amount;
            // direction reverses every move on cancel. For example, confirming an advance receipt
            // of 100 adds 100 to the partner's YSMONEY and 100 to the account, and cancelling it
            // subtracts both.
            const Decimal direction = Decimal::fromInt(confirming ? 1 : -1);
            // Money comes in with an advance receipt and with income.
            const bool incoming = advances ? kind.toInt() == 1 : kind.toString().trimmed() == kIncome;
            if (advances) {
                // BILLTYPE 1 posts to YSMONEY and any other value to YFMONEY. The partner always
                // moves by amount times direction, while the account's sign also flips for
                // outgoing money. For example, confirming an advance payment of 50 gives YFMONEY
                // +50 and BANKMONEY -50.
                const QString column = kind.toInt() == 1 ? QStringLiteral("YSMONEY") : QStringLiteral("YFMONEY");
                const auto addToPartner = [&] {
                    return fb::executeKept(
                        tr, QStringLiteral("UPDATE ZLCUSTOM SET %1 = COALESCE(%1, 0) + :t WHERE CUSCODE=:c").arg(column),
                        {{QStringLiteral("t"), amount * direction}, {QStringLiteral("c"), stored.cusCode}});
                };
                // The update must hit exactly one partner row; any other count gives
                // PartnerMissing.
                if (fb::retryStep(tr, addToPartner) != 1)
                    return Outcome::PartnerMissing;
            }
            // Relative, so it goes again on its own when another posting
            // committed the account first.
            const auto addToAccount = [&] {
                return fb::executeKept(tr,
                                       QStringLiteral("UPDATE ZLBANK SET BANKMONEY = COALESCE(BANKMONEY, 0) + :t WHERE "
                                                      "BANKCODE=:c"),
                                       {{QStringLiteral("t"), amount * direction * Decimal::fromInt(incoming ? 1 : -1)},
                                        {QStringLiteral("c"), stored.bankCode}});
            };
            // The same one-row rule applies to the account, keyed by the record's bank code.
            if (fb::retryStep(tr, addToAccount) != 1)
                return Outcome::AccountMissing;
            // Reached only when both balance updates hit a row. SHMAN takes the operator's name on
            // confirm and on cancel alike.
            fb::executeKept(tr, QStringLiteral("UPDATE %1 SET ISSH=:s, SHMAN=:m WHERE BILLCODE=:c").arg(name),
                            {{QStringLiteral("s"), confirming},
                             {QStringLiteral("m"), operatorName},
                             {QStringLiteral("c"), billCode}});
            return Outcome::Done;
        },
        [](Outcome o) { return o == Outcome::Done; });
}

} // namespace

Outcome confirm(fb::Database& db, Table table, const QString& billCode, const QString& operatorName,
                const QByteArray& saved)
{
    return post(db, table, billCode, operatorName, true, saved);
}

Outcome cancel(fb::Database& db, Table table, const QString& billCode, const QString& operatorName)
{
    return post(db, table, billCode, operatorName, false, {});
}

QString outcomeText(Outcome outcome, bool confirming)
{
    // Done maps to an empty text. The trailing return only covers values outside the enum.
    const QString failed = confirming ? QStringLiteral("单据审核失败。") : QStringLiteral("单据去审核失败。");
    switch (outcome) {
    case Outcome::Done: return {};
    case Outcome::AlreadyInState:
        return confirming ? QStringLiteral("此单据已经处于审核状态，不需执行此操作。")
                          : QStringLiteral("此单据已经处于去审核状态，不需执行此操作。");
    case Outcome::Missing: return failed + QStringLiteral("单据不存在。");
    case Outcome::AccountMissing: return failed + QStringLiteral("结算帐户不存在。");
    case Outcome::PartnerMissing: return failed + QStringLiteral("往来单位不存在。");
    case Outcome::Changed: return QStringLiteral("该单据已在其他地方被修改，请关闭后重新打开再审核。");
    }
    return {};
}

} // namespace MoneyRecordPosting
