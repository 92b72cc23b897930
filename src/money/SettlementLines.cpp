/*
 * Holds the settlement grid's row logic, with no widgets. It builds numbered empty rows, places
 * picked documents, and sums, checks and converts rows to store lines and back. Document figures
 * come from documentsOf, which reads BUSBILL and INITMONEY in one read-only transaction. Rows show
 * those figures through showDocument, multiplied by the document kind's sign. Only rows that exist
 * and are filled, meaning they have a type text and due, received, outstanding and amount, count
 * in the total and in the over-outstanding check.
 */
#include "money/SettlementLines.h"

#include "common/BillQueries.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QHash>

namespace SettlementLines {

namespace {

// A row shows a return's figures negated.
void showDocument(Row& row, const Settlements::Document* kind, const Document& d)
{
    // Unknown document kinds use a sign of 1. For example, a kind with sign -1 and bill money 200
    // shows -200.
    const Decimal sign = Decimal::fromInt(kind ? kind->sign : 1);
    row.billMoney = d.billMoney * sign;
    row.rebate = d.rebate * sign;
    row.due = d.due * sign;
    row.received = d.received * sign;
    row.outstanding = d.outstanding * sign;
}

bool figuresFilled(const Row& r)
{
    // billMoney and rebate are not part of this test; only complete checks them.
    return !r.typeText.trimmed().isEmpty() && r.due && r.received && r.outstanding && r.amount;
}

} // namespace

Rows emptyRows(int count)
{
    // Rows are numbered from 1 up to count.
    Rows rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        rows[static_cast<size_t>(i)].no = i + 1;
    return rows;
}

QStringList titles(const Settlements::Kind& kind)
{
    const bool receipt = kind.accountSign > 0;
    return {QStringLiteral("序号"),
            QStringLiteral("业务单号"),
            QStringLiteral("单据类型"),
            QStringLiteral("单据金额"),
            QStringLiteral("优惠金额"),
            receipt ? QStringLiteral("本单应收") : QStringLiteral("本单应付"),
            receipt ? QStringLiteral("已收金额") : QStringLiteral("已付金额"),
            receipt ? QStringLiteral("未收金额") : QStringLiteral("未付金额"),
            receipt ? QStringLiteral("本次收款") : QStringLiteral("本次付款"),
            QStringLiteral("备注说明")};
}

// Every pick is checked for duplicates before any row changes. The current row is exempt because a
// single pick overwrites it: picking B-1 while the cursor is on row 3, which already holds B-1, is
// allowed.
PlaceResult place(Rows& rows, const Settlements::Kind& kind, const std::vector<Document>& documents, int currentRow)
{
    PlaceResult result;
    for (const Document& d : documents)
        for (size_t i = 0; i < rows.size(); ++i)
            if (static_cast<int>(i) != currentRow && rows[i].document.trimmed() == d.number.trimmed()) {
                result.duplicate = d.number.trimmed();
                return result;
            }
    for (const Document& d : documents) {
        int target = -1;
        // A single pick with a valid current row goes to that row; otherwise each pick goes to the
        // first row that does not exist yet.
        if (documents.size() == 1 && currentRow >= 0 && currentRow < static_cast<int>(rows.size())) {
            target = currentRow;
        } else {
            for (size_t i = 0; i < rows.size(); ++i)
                if (!rows[i].exists()) {
                    target = static_cast<int>(i);
                    break;
                }
        }
        // With no free row left, the remaining picks are dropped and truncated is set; picks
        // already placed stay.
        if (target < 0) {
            result.truncated = true;
            break;
        }
        Row& row = rows[static_cast<size_t>(target)];
        // The row is reset but keeps its number.
        const int no = row.no;
        row = Row();
        row.no = no;
        row.document = d.number.trimmed();
        const Settlements::Document* kindOf = Settlements::documentByNumber(kind, row.document);
        row.typeText = kindOf ? kindOf->typeText : QString();
        showDocument(row, kindOf, d);
        // The amount defaults to the full outstanding figure, already multiplied by the sign.
        row.amount = row.outstanding;
    }
    return result;
}

Decimal total(const Rows& rows)
{
    // Only filled rows add to the sum; with none, it stays at the default Decimal.
    Decimal sum;
    for (const Row& r : rows)
        if (r.exists() && figuresFilled(r))
            sum += *r.amount;
    return sum;
}

bool complete(const Rows& rows)
{
    int count = 0;
    for (const Row& r : rows) {
        if (!r.exists())
            continue;
        // Empty rows are skipped. Every existing row must be filled and also have bill money and
        // rebate, and at least one row must exist.
        if (!figuresFilled(r) || !r.billMoney || !r.rebate)
            return false;
        ++count;
    }
    return count > 0;
}

bool aboveOutstanding(const Rows& rows, const Settlements::Kind& kind)
{
    for (const Row& r : rows) {
        if (!r.exists() || !figuresFilled(r))
            continue;
        const Settlements::Document* d = Settlements::documentOf(kind, r.typeText);
        const Decimal sign = Decimal::fromInt(d ? d->sign : 1);
        // Both sides are compared after multiplying by the document's sign. With sign -1, an
        // amount of -80 against an outstanding figure of -50 becomes 80 > 50, which is true.
        // Amounts that are zero or of the opposite sign never count.
        const Decimal amount = *r.amount * sign;
        if (amount > Decimal() && amount > *r.outstanding * sign)
            return true;
    }
    return false;
}

std::vector<SettlementStore::Line> toStore(const Rows& rows)
{
    std::vector<SettlementStore::Line> out;
    for (const Row& r : rows)
        if (r.exists() && r.amount)
            out.push_back({r.no, r.document.trimmed(), r.typeText.trimmed(), *r.amount, r.note.trimmed()});
    return out;
}

void load(Rows& rows, const Settlements::Kind& kind, const std::vector<SettlementStore::Line>& lines,
          const std::vector<std::optional<Document>>& documents)
{
    // The rows are reset to empty while the row count is kept.
    rows = emptyRows(static_cast<int>(rows.size()));
    int last = 0;
    // Lines fill rows from the top in order, and lines beyond the row count are dropped. Each
    // filled row takes its stored number.
    for (size_t i = 0; i < lines.size() && i < rows.size(); ++i) {
        const SettlementStore::Line& l = lines[i];
        Row& row = rows[i];
        row.no = l.sh;
        last = l.sh;
        row.document = l.document;
        row.typeText = l.typeText;
        row.amount = l.amount;
        row.note = l.note;
        // Figures are shown only where documentsOf found the document; otherwise the row keeps
        // just the stored type, amount and note.
        if (i < documents.size() && documents[i])
            showDocument(row, Settlements::documentOf(kind, l.typeText), *documents[i]);
    }
    // The remaining rows are numbered on from the last line's number. For example, lines with sh
    // 1, 2 and 5 in 8 rows leave rows numbered 6 to 10.
    for (size_t i = lines.size(); i < rows.size(); ++i)
        rows[i].no = ++last;
}

std::vector<std::optional<Document>> documentsOf(fb::Database& db, const std::vector<SettlementStore::Line>& lines)
{
    QHash<QString, Document> found;
    QStringList numbers;
    // Each number is queried only once, even when several lines name it.
    for (const SettlementStore::Line& l : lines)
        if (!numbers.contains(l.document.trimmed()))
            numbers << l.document.trimmed();
    fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    // Numbers are bound in chunks of 500 per statement, all within the one transaction.
    constexpr qsizetype kPerStatement = 500;
    for (qsizetype from = 0; from < numbers.size(); from += kPerStatement) {
        fb::Params params;
        const QString in = BillQueries::bindList(params, QStringLiteral("n"), numbers.mid(from, kPerStatement));
        // Opening amounts from INITMONEY have no rebate and use their bill money as the due
        // figure.
        const QString sql =
            QStringLiteral(
                "SELECT BILLCODE, BILLMONEY, YHMONEY, YSMONEY, GETEDMONEY FROM BUSBILL WHERE BILLCODE IN (%1) "
                "UNION ALL SELECT BILLCODE, BILLMONEY, 0, BILLMONEY, GETEDMONEY FROM INITMONEY WHERE BILLCODE "
                "IN (%1)")
                .arg(in);
        // NULL figures are read as zero.
        const auto number = [](const fb::Value& v) { return v.isNull() ? Decimal() : v.toDecimal(); };
        for (const fb::Row& r : fb::query(tr, sql, params)) {
            Document d;
            d.number = r[0].toString().trimmed();
            d.billMoney = number(r[1]);
            d.rebate = number(r[2]);
            d.due = number(r[3]);
            d.received = number(r[4]);
            // For example, a due of 300 with 120 received gives an outstanding figure of 180.
            d.outstanding = d.due - d.received;
            found.insert(d.number, d);
        }
    }
    tr.commit();
    std::vector<std::optional<Document>> out;
    // The result runs parallel to lines, with nullopt where a number was found in neither table; a
    // number named by several lines gives each of them the same figures.
    for (const SettlementStore::Line& l : lines) {
        const auto it = found.constFind(l.document.trimmed());
        out.push_back(it == found.constEnd() ? std::nullopt : std::optional<Document>(*it));
    }
    return out;
}

Decimal advanceOf(fb::Database& db, const Settlements::Kind& kind, const QString& partnerCode)
{
    fb::Transaction tr(db, fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
    const auto row =
        fb::queryOne(tr, QStringLiteral("SELECT %1 FROM ZLCUSTOM WHERE CUSCODE=:c").arg(kind.advanceColumn),
                     {{QStringLiteral("c"), partnerCode.trimmed()}});
    tr.commit();
    // The kind names the column that is read. A partner that is not found, or a NULL value, gives
    // zero.
    return row && !(*row)[0].isNull() ? (*row)[0].toDecimal() : Decimal();
}

} // namespace SettlementLines
