// Footers total only columns whose figures add up: quantities and amounts,
// never prices or discount rates.

#include "framework/DataGridModel.h"
#include "framework/ReportFilters.h"
#include "reports/detail/BillDetailKinds.h"
#include "reports/sales/PeriodSales.h"
#include "reports/stats/TradeStats.h"

#include <gtest/gtest.h>

namespace {

// The case table calls isAdditive directly. Quantity and money fields are additive even with the
// Money format. SPPRICE and JK, in either case, are not additive even with the Auto format. A
// field formatted as Price is never additive.
TEST(FooterSums, APriceOrADiscountIsNeverTotalled)
{
    struct Case {
        const char* field;
        GridFormat format;
        bool additive;
    };
    const Case cases[] = {
        {"SPQTY", GridFormat::Auto, true},     {"SPMONEY", GridFormat::Money, true},
        {"SPQTY", GridFormat::Money, true},    {"SPPRICE", GridFormat::Auto, false},
        {"SPPRICE", GridFormat::Price, false}, {"JK", GridFormat::Auto, false},
        {"jk", GridFormat::Price, false},
        {"收支金额", GridFormat::Money, true},  {"平均成本", GridFormat::Price, false},
    };
    for (const Case& c : cases) {
        // Streaming the field name makes a failing expectation say which case broke.
        EXPECT_EQ(DataGridModel::isAdditive(QString::fromUtf8(c.field), c.format), c.additive) << c.field;
    }

    // The grid drops a sum asked for on such a column.
    DataGridModel model;
    // All three definitions ask for a footer sum. The model keeps the request only on the count
    // column and clears it on the price and the discount column.
    model.setColumnDefinitions({{"SPPRICE", "单价", 80, true, GridFormat::Price, true},
                                {"JK", "折扣", 60, true, GridFormat::Auto, true},
                                {"SPQTY", "数量", 80, true, GridFormat::Count, true}});
    EXPECT_FALSE(model.column(0).footerSum);
    EXPECT_FALSE(model.column(1).footerSum);
    EXPECT_TRUE(model.column(2).footerSum);
    // A sum asked for later through setColumnFooterSum is refused in the same way.
    model.setColumnFooterSum(0, true);
    EXPECT_FALSE(model.column(0).footerSum);
    // Switching a summed column to the Price format takes away the sum it already had.
    model.setColumnFormat(2, GridFormat::Price);
    EXPECT_FALSE(model.column(2).footerSum);
}

// Every column that a report catalogue marks for summing must pass isAdditive. This covers the
// bill detail reports, each TradeStats report under all three groupings, and the period sales
// reports.
TEST(FooterSums, NoReportAsksForATotalThatMeansNothing)
{
    // The failure message gives the report's caption or menu item and the column title, so the
    // offending column can be found.
    const auto check = [](const QString& report, const QString& field, const QString& title, GridFormat format) {
        EXPECT_TRUE(DataGridModel::isAdditive(field, format)) << report.toStdString() << ": " << title.toStdString();
    };
    for (const BillDetailKinds::Report& r : BillDetailKinds::all())
        for (const BillDetailKinds::Column& c : r.columns)
            if (c.sum)
                check(r.caption, c.field, c.title, gridFormatOf(c.format));
    // TradeStats columns depend on the grouping, so each report is checked once per grouping.
    for (const TradeStats::Report& r : TradeStats::all())
        for (const TradeStats::Grouping g :
             {TradeStats::Grouping::Partner, TradeStats::Grouping::Employee, TradeStats::Grouping::Goods})
            for (const TradeStats::Column& c : TradeStats::columns(r, g))
                if (c.sum)
                    check(r.menuItem, c.field, c.title, gridFormatOf(c.format));
    // A PeriodSales column has only a money flag, so it is checked as Money when the flag is set
    // and as Auto otherwise.
    for (const PeriodSales::Report& r : PeriodSales::all())
        for (const PeriodSales::Column& c : r.columns)
            if (c.sum)
                check(r.menuItem, c.field, c.title, c.money ? GridFormat::Money : GridFormat::Auto);
}

} // namespace
