/*
 * Empties a fixed list of tables of the open account set in one transaction and reports, per
 * table, what happened. tables() gives the list and its deletion order, and ticksFor turns a
 * dialog choice into one flag per entry. clear deletes the flagged tables, optionally resets the
 * balances built from them, and fills an Outcome. statusText gives the list's wording for each
 * Status.
 */
#include "app/DataClearing.h"

#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"

#include <QStringList>
#include <algorithm>
#include <stdexcept>

namespace DataClearing {

namespace {

// The money tables whose rows the account movements were built from.
const QStringList kMovementTables = {QStringLiteral("YSYFMONEY"), QStringLiteral("SKFKBILL"), QStringLiteral("SZBILL")};

// Looks a table up by name, ignoring case, and returns its flag; a name absent from tables()
// counts as unticked. `ticked` must hold one flag per entry, which clear checks before calling
// this.
bool ticks(const std::vector<bool>& ticked, const QString& table)
{
    const auto& all = tables();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].name.compare(table, Qt::CaseInsensitive) == 0)
            return ticked[i];
    return false;
}

} // namespace

const std::vector<Table>& tables()
{
    // Built once, on first use. The first nine entries are base data and the other fourteen are
    // business data; the business flag is what Choice::BusinessData copies into the ticks.
    static const std::vector<Table> all = {
        {QStringLiteral("ZLTYPE"), QStringLiteral("清空基础类型表"), false},
        {QStringLiteral("ZLCKINFO"), QStringLiteral("清空仓库设置信息表"), false},
        {QStringLiteral("ZlEmployeeClass"), QStringLiteral("清空职员类别表"), false},
        {QStringLiteral("ZlEmployee"), QStringLiteral("清空职员信息表"), false},
        {QStringLiteral("ZlCustomClass"), QStringLiteral("清空往来单位类别表"), false},
        {QStringLiteral("ZlCustom"), QStringLiteral("清空往来单位信息表"), false},
        {QStringLiteral("ZlSpClass"), QStringLiteral("清空商品类别表"), false},
        {QStringLiteral("ZlSpInfo"), QStringLiteral("清空商品资料表"), false},
        {QStringLiteral("ZLBank"), QStringLiteral("清空结算帐户"), false},
        {QStringLiteral("BUSBILL"), QStringLiteral("清空业务单据主表"), true},
        {QStringLiteral("BUSBILL_2"), QStringLiteral("清空业务单据明细"), true},
        {QStringLiteral("RKBILL"), QStringLiteral("清空其它出入库主表"), true},
        {QStringLiteral("RKBILL_2"), QStringLiteral("清空其它出入库明细"), true},
        {QStringLiteral("PDBILL"), QStringLiteral("清空仓库盘点主表"), true},
        {QStringLiteral("PDBILL_2"), QStringLiteral("清空仓库盘点明细"), true},
        {QStringLiteral("DBBILL"), QStringLiteral("清空仓库调货主表"), true},
        {QStringLiteral("DBBILL_2"), QStringLiteral("清空仓库调货明细"), true},
        {QStringLiteral("INITMONEY"), QStringLiteral("清空期初应收应付表"), true},
        {QStringLiteral("YSYFMONEY"), QStringLiteral("清空预收预付款表"), true},
        {QStringLiteral("SKFKBILL"), QStringLiteral("清空收款付款主表"), true},
        {QStringLiteral("SKFKBILL_2"), QStringLiteral("清空收款付款明细表"), true},
        {QStringLiteral("SZBILL"), QStringLiteral("清空日常收支表"), true},
        {QStringLiteral("STOCKINFO"), QStringLiteral("清空库存表"), true},
    };
    return all;
}

std::vector<bool> ticksFor(Choice choice)
{
    std::vector<bool> ticks;
    for (const Table& t : tables()) {
        switch (choice) {
        case Choice::All:
        // All and AllData tick the same way: every one of the 23 tables.
        case Choice::AllData: ticks.push_back(true); break;
        case Choice::None: ticks.push_back(false); break;
        case Choice::BusinessData: ticks.push_back(t.business); break;
        }
    }
    return ticks;
}

QString statusText(Status status)
{
    switch (status) {
    case Status::Cleared: return QStringLiteral("已清除");
    case Status::Failed: return QStringLiteral("已失败");
    case Status::NotRun: break;
    }
    // NotRun, and any value outside the enum, give an empty string.
    return {};
}

Outcome clear(Tdm& dm, const std::vector<bool>& ticked, bool resetBalances)
{
    const auto& all = tables();
    // A vector of the wrong size would shift flags onto the wrong tables, so it is refused before
    // anything runs.
    if (ticked.size() != all.size())
        throw std::invalid_argument("one tick per table expected");

    Outcome out;
    out.statuses.assign(all.size(), Status::NotRun);
    std::size_t at = 0; // the table being deleted, to name the one that failed
    try {
        fb::Transaction tr(dm.db());
        // After a completed loop `at` equals the table count, so a failure in the balance resets
        // below marks no table Failed and only the error text reports it.
        for (at = 0; at < all.size(); ++at) {
            // The name comes from the fixed list above, never from the user.
            if (ticked[at])
                fb::execute(tr, QStringLiteral("DELETE FROM ") + all[at].name);
        }
        if (resetBalances) {
            // Example: BusinessData ticks all three of YSYFMONEY, SKFKBILL and SZBILL, so both
            // updates run; ticking only YSYFMONEY by hand resets the parties but leaves BANKMONEY
            // as it is.
            if (ticks(ticked, QStringLiteral("YSYFMONEY")))
                fb::execute(tr, QStringLiteral("update zlcustom set ysmoney=0, yfmoney=0"));
            if (std::all_of(kMovementTables.cbegin(), kMovementTables.cend(),
                            [&](const QString& t) { return ticks(ticked, t); }))
                fb::execute(tr, QStringLiteral("UPDATE ZLBANK SET BANKMONEY=0"));
        }
        // The commit is the last step in the try block, so a failure anywhere above leaves none of
        // the deletes or resets committed.
        tr.commit();
    } catch (const fb::Error& e) {
        if (at < all.size())
            out.statuses[at] = Status::Failed;
        // An empty engine message is replaced by "?" so that ok() still reports the failure.
        out.error = e.message().isEmpty() ? QStringLiteral("?") : e.message();
        return out;
    }
    // Statuses turn to Cleared only after the commit has succeeded; unticked tables stay NotRun.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (ticked[i])
            out.statuses[i] = Status::Cleared;
    dm.WriteLog(QStringLiteral("执行了数据初始化清除操作"));
    return out;
}

} // namespace DataClearing
