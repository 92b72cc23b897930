#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class Tdm;

// Emptying tables of the open account set: the tables that may be cleared, in
// the order they are deleted, and the clearing itself. Operators, rights,
// company data, print templates, custom captions and the log are not among
// them and are never touched.
namespace DataClearing {

struct Table {
    QString name;
    QString description;
    // Business data: ticked by "清空业务数据，保留基础资料".
    bool business = false;
};
const std::vector<Table>& tables();

// The choices of the dialog and the tables each one ticks (one flag per
// entry of tables()).
enum class Choice { All, None, BusinessData, AllData };
std::vector<bool> ticksFor(Choice choice);

enum class Status { NotRun, Cleared, Failed };
// "" / "已清除" / "已失败", as the list shows them.
QString statusText(Status status);

struct [[nodiscard]] Outcome {
    std::vector<Status> statuses; // one per entry of tables()
    // The engine's message when the clearing failed and nothing was
    // changed; empty when every ticked table was cleared.
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Deletes every ticked table, in order, in one transaction: either all of
// them are cleared (Cleared) or, when one fails (Failed), none is and the
// rest stay NotRun. With resetBalances (the business-data choice) the
// parties' advance balances go back to 0 when YSYFMONEY is cleared, and the
// accounts' movements (BANKMONEY; the opening INITMONEY stays) when
// YSYFMONEY, SKFKBILL and SZBILL are all cleared: only then are there no
// receipts, payments, advances or income left that the movements stood for.
// The resets belong to the same transaction. Writes the log entry when the
// clearing went through. `ticked` has one flag per entry of tables().
Outcome clear(Tdm& dm, const std::vector<bool>& ticked, bool resetBalances);

} // namespace DataClearing
