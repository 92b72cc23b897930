#include "money/MoneyRecordPosting.h"

#include "data/Decimal.h"
#include "data/fb/RetriedTransaction.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace MoneyRecordPosting {

namespace {

const QString kIncome = QStringLiteral("日常收入");

Outcome post(fb::Database& db, Table table, const QString& billCode, const QString& operatorName, bool confirming)
{
    const bool advances = table == Table::Advances;
    const QString name = advances ? QStringLiteral("YSYFMONEY") : QStringLiteral("SZBILL");
    // BILLTYPE of an advance (1 receipt, 2 payment), SZTYPE of income and expenses.
    const QString kindColumn = advances ? QStringLiteral("BILLTYPE") : QStringLiteral("SZTYPE");
    return fb::runRetried(
        db,
        [&](fb::Transaction& tr) {
            const auto row = fb::queryOneKept(
                tr,
                QStringLiteral("SELECT ISSH, %1, BANKCODE, BILLMONEY%2 FROM %3 WHERE BILLCODE=:c WITH LOCK")
                    .arg(kindColumn, advances ? QStringLiteral(", CUSCODE") : QString(), name),
                {{QStringLiteral("c"), billCode}});
            if (!row)
                return Outcome::Missing;
            const fb::Row& r = *row;
            if ((!r[0].isNull() && r[0].toBool()) == confirming)
                return Outcome::AlreadyInState;
            const Decimal amount = r[3].isNull() ? Decimal() : r[3].toDecimal();
            const Decimal direction = Decimal::fromInt(confirming ? 1 : -1);
            // Money comes in with an advance receipt and with income.
            const bool incoming = advances ? r[1].toInt() == 1 : r[1].toString().trimmed() == kIncome;
            if (advances) {
                const QString column = r[1].toInt() == 1 ? QStringLiteral("YSMONEY") : QStringLiteral("YFMONEY");
                if (fb::executeKept(
                        tr,
                        QStringLiteral("UPDATE ZLCUSTOM SET %1 = COALESCE(%1, 0) + :t WHERE CUSCODE=:c").arg(column),
                        {{QStringLiteral("t"), amount * direction}, {QStringLiteral("c"), r[4].toString().trimmed()}})
                    != 1)
                    return Outcome::PartnerMissing;
            }
            if (fb::executeKept(tr,
                                QStringLiteral("UPDATE ZLBANK SET BANKMONEY = COALESCE(BANKMONEY, 0) + :t WHERE "
                                               "BANKCODE=:c"),
                                {{QStringLiteral("t"), amount * direction * Decimal::fromInt(incoming ? 1 : -1)},
                                 {QStringLiteral("c"), r[2].toString().trimmed()}})
                != 1)
                return Outcome::AccountMissing;
            fb::executeKept(tr, QStringLiteral("UPDATE %1 SET ISSH=:s, SHMAN=:m WHERE BILLCODE=:c").arg(name),
                            {{QStringLiteral("s"), confirming},
                             {QStringLiteral("m"), operatorName},
                             {QStringLiteral("c"), billCode}});
            return Outcome::Done;
        },
        [](Outcome o) { return o == Outcome::Done; });
}

} // namespace

Outcome confirm(fb::Database& db, Table table, const QString& billCode, const QString& operatorName)
{
    return post(db, table, billCode, operatorName, true);
}

Outcome cancel(fb::Database& db, Table table, const QString& billCode, const QString& operatorName)
{
    return post(db, table, billCode, operatorName, false);
}

} // namespace MoneyRecordPosting
