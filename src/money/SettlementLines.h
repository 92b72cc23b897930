#pragma once

#include "money/SettlementStore.h"
#include "money/Settlements.h"

#include <optional>
#include <vector>

// The lines of a receipt or payment as its grid shows them, without widgets:
// one settled document a row, with the document's figures and the amount of
// this receipt. Rows are counted from 0; the documents of a return show
// negated.
namespace SettlementLines {

inline constexpr int kRowCount = 200;

// The grid's columns.
enum Column : int {
    ColNo = 0,
    ColDocument = 1,
    ColType = 2,
    ColBillMoney = 3,
    ColRebate = 4,
    ColDue = 5,
    ColReceived = 6,
    ColOutstanding = 7,
    ColAmount = 8,
    ColNote = 9,
    ColumnCount = 10,
};

struct Row {
    int no = 0;
    QString document;
    QString typeText;
    std::optional<Decimal> billMoney, rebate, due, received, outstanding, amount;
    QString note;
    bool exists() const { return !document.trimmed().isEmpty(); }
};
using Rows = std::vector<Row>;

// `count` empty rows numbered 1, 2, 3 ...
Rows emptyRows(int count = kRowCount);

// An open document as the picker or the store gives it, in its own terms.
struct Document {
    QString number;
    Decimal billMoney, rebate, due, received, outstanding;
};

// The grid titles of a kind ("本单应收" / "本单应付" ...).
QStringList titles(const Settlements::Kind& kind);

struct [[nodiscard]] PlaceResult {
    QString duplicate;      // a chosen document already on another row: nothing placed
    bool truncated = false; // some documents found no empty row
};
// Chosen documents into the rows: one goes to `currentRow`, several to the
// empty rows in turn. The whole outstanding amount is this receipt's.
PlaceResult place(Rows& rows, const Settlements::Kind& kind, const std::vector<Document>& documents, int currentRow);

// "合计金额": the amounts of the complete rows.
Decimal total(const Rows& rows);
// At least one document, and every row with a document has its figures.
bool complete(const Rows& rows);
// Whether a complete row takes more than its document still owes (in the
// document's own terms; a return's row shows negated): the save asks first.
bool aboveOutstanding(const Rows& rows, const Settlements::Kind& kind);
// The lines to store: rows with a document and an amount, in grid order.
std::vector<SettlementStore::Line> toStore(const Rows& rows);
// Stored lines with their documents' figures (in their own terms) into rows
// 0, 1 ...; the rows after them are numbered on.
void load(Rows& rows, const Settlements::Kind& kind, const std::vector<SettlementStore::Line>& lines,
          const std::vector<std::optional<Document>>& documents);

// The figures of the documents of stored lines now, in the lines' order;
// nullopt for a document that is gone. A few statements, however many lines.
std::vector<std::optional<Document>> documentsOf(fb::Database& db, const std::vector<SettlementStore::Line>& lines);
// The partner's advance balance on the kind's side ("预收余额" / "预付余额").
Decimal advanceOf(fb::Database& db, const Settlements::Kind& kind, const QString& partnerCode);

} // namespace SettlementLines
