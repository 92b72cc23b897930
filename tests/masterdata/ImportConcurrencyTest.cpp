// Two workstations importing the same codes at the same moment, through a
// real Firebird server: one import stores them, the other is refused with
// the duplicate message naming a code, and no code is stored twice.

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "masterdata/ImportKinds.h"
#include "masterdata/SpreadsheetImport.h"
#include "support/AtOnce.h"
#include "support/ServerSuite.h"

#include <gtest/gtest.h>

namespace {

using Fail = SpreadsheetImport::Failure::Kind;

// Each round writes this many rows. With the three-digit padding in sheetOf, the codes of one
// round run from the prefix plus "000" to the prefix plus "199".
constexpr int kRows = 200;

// Builds a sheet of kRows rows that holds only the kind's code and name columns. The columns are
// captioned exactly as the kind's fields, so guessColumns maps both of them back.
SheetTable sheetOf(const ImportKinds::Kind& kind, const QString& prefix)
{
    SheetTable sheet;
    sheet.columns = {kind.codeField().caption, kind.nameField().caption};
    for (int i = 0; i < kRows; ++i) {
        // The codes get zero padding to three digits, so i = 7 in round 0 gives "R0-007". The name
        // is a plain counter.
        sheet.rows.push_back({prefix + QString::number(i).rightJustified(3, QLatin1Char('0')),
                              QStringLiteral("名称%1").arg(i)});
        // Each row gets an empty pair of number texts, one per column, so the numbers list stays
        // as long as the rows list.
        sheet.numbers.push_back({QString(), QString()});
        // Sheet row numbers start at 2 because row 1 holds the captions. Row i = 0 is reported as
        // sheet row 2.
        sheet.sheetRows.push_back(i + 2);
    }
    return sheet;
}

// Both workstations get this same request: the guessed columns, every choice at its preset, and
// class 1.
SpreadsheetImport::Request requestFor(const ImportKinds::Kind& kind, const SheetTable& sheet)
{
    SpreadsheetImport::Request request;
    request.columns = SpreadsheetImport::guessColumns(kind, sheet.columns);
    for (const ImportKinds::Choice& c : kind.choices)
        request.choices.insert(c.key, c.preset);
    request.classId = 1;
    request.operatorName = QStringLiteral("系统管理员");
    return request;
}

// The server suite provides the live server that both attachments connect to.
class TwoImports : public ServerSuite {};

TEST_F(TwoImports, OfTheSameCodesOneIsStoredAndTheOtherRefusedNamingACode)
{
    server->addAccountSet(QStringLiteral("imports"));
    // Two separate attachments to one database make the two imports act as two workstations.
    fb::Database one = fb::Database::attach(server->params(QStringLiteral("imports.FDB")));
    fb::Database two = fb::Database::attach(server->params(QStringLiteral("imports.FDB")));
    // Employees have no key on the code: the race went wrong in most rounds
    // before the import reserved the table. Goods and partners have a key.
    const std::pair<ImportKinds::Record, int> kinds[] = {
        {ImportKinds::Record::Employee, 8}, {ImportKinds::Record::Goods, 3}, {ImportKinds::Record::Partner, 3}};
    // More rounds go to employees, where the race showed up most often.
    for (const auto& [record, rounds] : kinds) {
        const ImportKinds::Kind& kind = ImportKinds::of(record);
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(kind.table.toStdString() + " round " + std::to_string(round));
            // A new prefix each round keeps rounds apart in one table. Round 1 writes R1-000 and
            // up, so it cannot clash with the codes left by round 0.
            const QString prefix = QStringLiteral("R%1-").arg(round);
            const SheetTable sheet = sheetOf(kind, prefix);
            const SpreadsheetImport::Request request = requestFor(kind, sheet);
            SpreadsheetImport::Outcome first, second;
            // Both imports run the same sheet and request, each on its own attachment. Whichever
            // finishes second must meet the rows or the reservation of the first.
            atOnce([&] { first = SpreadsheetImport::run(one, kind, sheet, request); },
                   [&] { second = SpreadsheetImport::run(two, kind, sheet, request); });

            // Exactly one of the two must fail. The message streamed is whichever failure exists,
            // so a run where both failed still shows why.
            ASSERT_NE(first.failure.has_value(), second.failure.has_value())
                << (first.failure ? first.failure->message : second.failure ? second.failure->message : QString())
                       .toStdString();
            // After the check above, exactly one outcome has no failure. That one is the stored
            // import, and the other holds the refusal.
            const SpreadsheetImport::Outcome& stored = first.failure ? second : first;
            const SpreadsheetImport::Failure& refused = first.failure ? *first.failure : *second.failure;
            EXPECT_EQ(stored.imported, kRows);
            EXPECT_EQ(refused.kind, Fail::Duplicate) << refused.message.toStdString();
            EXPECT_TRUE(refused.message.startsWith(kind.duplicate)) << refused.message.toStdString();
            // The refusal must name a code that starts with this round's prefix, after the caption
            // of the kind's code field.
            EXPECT_TRUE(refused.message.contains(QStringLiteral("重复的%1：%2").arg(kind.codeField().caption, prefix)))
                << refused.message.toStdString();

            fb::Transaction tr(one);
            const QString code = kind.codeField().key;
            // COUNT(*) and COUNT(DISTINCT code) must both equal kRows. A code stored twice would
            // push COUNT(*) above the distinct count, and a missing row would lower both.
            const auto counts = fb::queryOne(
                tr, QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT %1) FROM %2 WHERE %1 STARTING WITH :p")
                        .arg(code, kind.table),
                {{QStringLiteral("p"), prefix}});
            ASSERT_TRUE(counts.has_value());
            EXPECT_EQ((*counts)[0].toInt(), kRows);
            EXPECT_EQ((*counts)[1].toInt(), kRows);
            // Committing ends the read transaction before the next round starts its imports.
            tr.commit();
        }
    }
}

} // namespace
