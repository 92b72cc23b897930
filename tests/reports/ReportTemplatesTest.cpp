// The stored print templates: listing by kind, maintenance and the printed
// flag.

#include "reports/print/ReportTemplates.h"
#include "support/TestDataModule.h"

#include <gtest/gtest.h>

namespace {

class Templates : public ::testing::Test {
protected:
    // The constructor runs before each test body. Clearing REPORTS here means each test starts
    // from an empty template table, whatever the test data module stored.
    Templates() { t.exec(QStringLiteral("DELETE FROM REPORTS")); }
    // Lists the names in the order list returns them. With hidden set to true, invisible templates
    // are included.
    QStringList names(TBillType type, bool hidden)
    {
        QStringList out;
        for (const auto& e : ReportTemplates::list(t.db(), type, hidden))
            out << e.name;
        return out;
    }
    TestDataModule t;
};

TEST_F(Templates, ListedByKindInOrderWithHiddenOnesOnlyWhenAsked)
{
    ReportTemplates::add(t.db(), TBillType::btSXCH, QStringLiteral("甲"), "a");
    ReportTemplates::add(t.db(), TBillType::btSXCH, QStringLiteral("乙"), "b");
    ReportTemplates::add(t.db(), TBillType::btCKJH, QStringLiteral("丙"), "c");
    // Raising the first template's order number to 5 puts it after the second, so listing follows
    // order numbers rather than insertion order.
    ReportTemplates::renumber(t.db(), QStringLiteral("甲"), 5);
    EXPECT_EQ(names(TBillType::btSXCH, false), (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));
    ReportTemplates::setVisible(t.db(), QStringLiteral("乙"), false);
    EXPECT_EQ(names(TBillType::btSXCH, false), QStringList{QStringLiteral("甲")});
    EXPECT_EQ(names(TBillType::btSXCH, true), (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));

    // names are unique across kinds
    EXPECT_TRUE(ReportTemplates::nameTaken(t.db(), QStringLiteral("丙")));
    // A name already used by another kind is refused by both add and rename. Only the fact that
    // they throw is checked, not the exception's type.
    EXPECT_ANY_THROW(ReportTemplates::add(t.db(), TBillType::btSXCH, QStringLiteral("丙"), "d"));
    EXPECT_ANY_THROW(ReportTemplates::rename(t.db(), QStringLiteral("甲"), QStringLiteral("丙")));
    ReportTemplates::rename(t.db(), QStringLiteral("甲"), QStringLiteral("丁"));
    EXPECT_EQ(ReportTemplates::document(t.db(), QStringLiteral("丁")), QByteArray("a"));
    ReportTemplates::saveDocument(t.db(), QStringLiteral("丁"), "new");
    EXPECT_EQ(ReportTemplates::document(t.db(), QStringLiteral("丁")), QByteArray("new"));

    // deleting needs the kind as well as the name
    ReportTemplates::remove(t.db(), QStringLiteral("丙"), TBillType::btSXCH);
    EXPECT_TRUE(ReportTemplates::nameTaken(t.db(), QStringLiteral("丙")));
    ReportTemplates::remove(t.db(), QStringLiteral("丙"), TBillType::btCKJH);
    EXPECT_FALSE(ReportTemplates::nameTaken(t.db(), QStringLiteral("丙")));
}

TEST_F(Templates, PrintedFlagOnlyForBillKindsAndExportNames)
{
    t.exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, ISPRINT) VALUES ('XS-1', 'XS', FALSE)"));
    // btDaySale is a report kind, so no bill is marked. The padded code in the next call still
    // finds the bill, so codes are trimmed before the lookup.
    ReportTemplates::markPrinted(t.db(), TBillType::btDaySale, QStringLiteral("XS-1"));
    EXPECT_FALSE(t.scalar(QStringLiteral("SELECT ISPRINT FROM BUSBILL")).toBool());
    ReportTemplates::markPrinted(t.db(), TBillType::btSXCH, QStringLiteral(" XS-1 "));
    EXPECT_TRUE(t.scalar(QStringLiteral("SELECT ISPRINT FROM BUSBILL")).toBool());
    // receipts keep no flag: nothing happens, nothing is thrown
    ReportTemplates::markPrinted(t.db(), TBillType::btSXSK, QStringLiteral("SK-1"));

    // Each pair gives the path chosen and the path written. ".fr3" is appended unless the name
    // already ends in fr3 in any letter case. Another extension is kept and appended to rather
    // than replaced.
    const struct {
        const char* chosen;
        const char* written;
    } names[] = {{"/tmp/a.txt", "/tmp/a.txt.fr3"},
                 {"/tmp/a", "/tmp/a.fr3"},
                 {"/tmp/a.FR3", "/tmp/a.FR3"},
                 {"/tmp/a.fr3", "/tmp/a.fr3"}};
    for (const auto& n : names)
        EXPECT_EQ(ReportTemplates::exportFileName(QString::fromLatin1(n.chosen)), QString::fromLatin1(n.written));
}

} // namespace
