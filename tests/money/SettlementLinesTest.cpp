// The rows of a receipt or payment without a screen: placing chosen
// documents, the total, the completeness check and what is stored.

#include "money/SettlementLines.h"

#include <gtest/gtest.h>

using namespace SettlementLines;

namespace {

Decimal d(const char* text)
{
    return Decimal::parse(QString::fromUtf8(text));
}

Document doc(const char* number, const char* due, const char* received)
{
    Document x;
    x.number = QString::fromLatin1(number);
    x.billMoney = d(due);
    x.due = d(due);
    x.received = d(received);
    x.outstanding = x.due - x.received;
    return x;
}

} // namespace

TEST(SettlementLines, ChosenDocumentsFillRowsWithTheirOutstandingAmount)
{
    const Settlements::Kind& sk = Settlements::receipts();
    Rows rows = emptyRows(3);
    // one document: the current row, whatever it holds
    ASSERT_TRUE(place(rows, sk, {doc("XS.1", "100", "40")}, 1).duplicate.isEmpty());
    EXPECT_EQ(rows[1].typeText, QStringLiteral("销售送货单"));
    EXPECT_EQ(rows[1].amount, d("60"));
    EXPECT_EQ(rows[1].no, 2);

    // a return shows negated; several go to the empty rows
    const auto r = place(rows, sk, {doc("XT.1", "50", "0"), doc("YS.1", "30", "0")}, 1);
    EXPECT_FALSE(r.truncated);
    EXPECT_EQ(rows[0].typeText, QStringLiteral("销售退货单"));
    EXPECT_EQ(rows[0].due, d("-50"));
    EXPECT_EQ(rows[0].amount, d("-50"));
    EXPECT_EQ(rows[2].typeText, QStringLiteral("期初应收款"));
    EXPECT_EQ(total(rows), d("40")); // 60 − 50 + 30

    // the same document twice: refused with its number, nothing placed
    Rows again = rows;
    const auto dup = place(again, sk, {doc("XS.1", "100", "40")}, 0);
    EXPECT_EQ(dup.duplicate, QStringLiteral("XS.1"));
    EXPECT_EQ(again[0].document, QStringLiteral("XT.1"));

    // no empty row left: the rest is dropped and said
    EXPECT_TRUE(place(again, sk, {doc("XS.7", "1", "0"), doc("XS.8", "1", "0")}, 0).truncated);
}

TEST(SettlementLines, OnlyCompleteRowsCountAndAreStored)
{
    const Settlements::Kind& fk = Settlements::payments();
    Rows rows = emptyRows(4);
    EXPECT_FALSE(complete(rows));
    (void)place(rows, fk, {doc("JH.1", "400", "0"), doc("TH.1", "40", "0")}, -1);
    rows[0].amount = d("150.55");
    rows[1].note = QStringLiteral(" 退 ");
    EXPECT_TRUE(complete(rows));
    EXPECT_EQ(total(rows), d("110.55"));
    const auto stored = toStore(rows);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].typeText, QStringLiteral("采购退货单"));
    EXPECT_EQ(stored[1].amount, d("-40"));
    EXPECT_EQ(stored[1].note, QStringLiteral("退"));
    EXPECT_EQ(stored[1].sh, 2);

    rows[0].amount.reset();
    EXPECT_FALSE(complete(rows));
    EXPECT_EQ(total(rows), d("-40"));

    // stored lines come back with the documents' figures, numbered on after them
    Rows back = emptyRows(4);
    load(back, fk, stored, {doc("JH.1", "400", "150.55"), std::nullopt});
    EXPECT_EQ(back[0].outstanding, d("249.45"));
    EXPECT_EQ(back[0].amount, d("150.55"));
    EXPECT_FALSE(back[1].due); // a document that is gone shows no figures
    EXPECT_EQ(back[2].no, 3);
    EXPECT_FALSE(complete(back));
}
