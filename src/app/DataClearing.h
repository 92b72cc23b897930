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
    // Balance resets that failed after the tables were cleared, with the
    // engine's message; empty when all went through.
    QStringList resetErrors;
};

// Deletes every ticked table, in order, each in its own transaction, so one
// that fails (reported as Failed) neither undoes nor stops the others. With
// resetBalances (the business-data choice) the parties' advance balances go
// back to 0 when YSYFMONEY was cleared, and the accounts' movements
// (BANKMONEY; the opening INITMONEY stays) when YSYFMONEY, SKFKBILL and SZBILL
// were all cleared: only then are there no receipts, payments, advances or
// income left that the movements stood for. Writes the log entry. `ticked`
// has one flag per entry of tables().
Outcome clear(Tdm& dm, const std::vector<bool>& ticked, bool resetBalances);

} // namespace DataClearing
