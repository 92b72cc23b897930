/*
 * One form class serves three stock movement reports: the detail, the detail by trading partner,
 * and the in/out summary. A static Kind table gives each report its object name, caption, module,
 * filter keys, grid columns, optional print type and error text. The constructor sets up the grid
 * from its Kind and builds the filter rows through filterRow. It then adds either the summary's
 * note or the state options, loads the data, restores the column layout and captions, and applies
 * the module's rights. RefreshRecord maps the dates, filters and state onto the matching
 * InOutReports query and opens it into data_. PrintRecord passes data_ to the print reports.
 */
#include "reports/stock/Unit_InOutReport.h"

#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/DataGrid.h"
#include "framework/DataGridModel.h"
#include "framework/DmScreens.h"
#include "framework/ReportFilters.h"
#include "reports/print/PrintReports.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

using Source = ReportFilters::Source;
using GoodsField = ReportFilters::GoodsField;

// One entry per report in kindOf's static table; the form keeps the entry for its report.
struct TfrmInOutReport::Kind {
    Report report;
    const char* objectName;
    const char16_t* caption;
    const char* module;
    std::vector<const char*> filters; // keys of filterRows(), in the page's order
    std::vector<GridColumn> columns;
    std::optional<TBillType> print;
    const char16_t* errorText;
};

namespace {

// Every filter the three reports may have; the goods captions are the
// user's own where set.
ReportFilters::Filter filterRow(Tdm& dm, const QString& key)
{
    struct Row {
        const char* key;
        const char16_t* caption;
        Source source;
        GoodsField field;
    };
    static const Row rows[] = {
        {"SPCODE", u"商品编码", Source::Goods, GoodsField::Code},
        {"SPNAME", u"商品名称", Source::Goods, GoodsField::Name},
        {"SPKG", u"规格型号", Source::Goods, GoodsField::Model},
        {"SPCOLOR", u"颜色", Source::Goods, GoodsField::Colour},
        {"SPPINPAI", u"品牌", Source::Goods, GoodsField::Brand},
        {"SPSN", u"条形码", Source::Goods, GoodsField::Barcode},
        {"CKNAME", u"仓库选择", Source::Warehouse, GoodsField::Code},
        {"BILLMAN", u"经手人", Source::Employee, GoodsField::Code},
        {"CUSNAME", u"客户名称", Source::Partner, GoodsField::Code},
    };
    // Searches the nine known keys. An unknown key returns a default-constructed Filter.
    for (const Row& r : rows) {
        if (key != QLatin1String(r.key))
            continue;
        QString caption = QString::fromUtf16(r.caption);
        // Only goods filters look for a user caption, matched on ZLSPINFO and the key as field
        // name. A blank custom caption keeps the default.
        if (r.source == Source::Goods)
            if (const auto custom =
                    dm.captions().first(QStringLiteral("FTABLENAME='ZLSPINFO' AND FFIELDNAME='%1'").arg(key)))
                if (!custom->trimmed().isEmpty())
                    caption = custom->trimmed();
        return {key, caption, r.source, r.field};
    }
    return {};
}

std::vector<GridColumn> summaryGrid()
{
    std::vector<GridColumn> columns;
    for (const InOutReports::SummaryColumn& c : InOutReports::summaryColumns()) {
        // Columns ending in QTY get the Count format and those ending in MONEY the Money format.
        // Both get width 110 and the same trailing flag the detail reports set on their quantity
        // and amount columns. All other columns are 90 wide with the Auto format.
        const bool qty = c.field.endsWith(QLatin1String("QTY"));
        const bool money = c.field.endsWith(QLatin1String("MONEY"));
        columns.push_back({c.field, c.caption, qty || money ? 110 : 90, true,
                           qty ? GridFormat::Count : money ? GridFormat::Money : GridFormat::Auto, qty || money});
    }
    return columns;
}

const TfrmInOutReport::Kind& kindOf(TfrmInOutReport::Report report)
{
    using R = TfrmInOutReport::Report;
    // Built on the first call, so summaryGrid runs once. The summary's module is mmInOutSum, which
    // differs from the menu name it is registered under.
    static const TfrmInOutReport::Kind kinds[] = {
        {R::Detail,
         "frmInOutDetail",
         u"库存出入明细报表",
         "mmJXCDetail",
         {"SPCODE", "SPNAME", "SPKG", "SPCOLOR", "SPPINPAI", "SPSN", "CKNAME", "BILLMAN"},
         {{QStringLiteral("CKNAME"), QStringLiteral("仓库名称"), 100},
          {QStringLiteral("BILLCODE"), QStringLiteral("单据编号"), 150},
          {QStringLiteral("BILLMAN"), QStringLiteral("经手人"), 70},
          {QStringLiteral("STYPE"), QStringLiteral("单据类型"), 90},
          {QStringLiteral("SPQTY"), QStringLiteral("数量变动"), 80, true, GridFormat::Count, true},
          {QStringLiteral("SPCODE"), QStringLiteral("商品编码"), 90},
          {QStringLiteral("SPNAME"), QStringLiteral("商品名称"), 150},
          {QStringLiteral("SPKG"), QStringLiteral("规格型号"), 90},
          {QStringLiteral("SPDW"), QStringLiteral("单位"), 50},
          {QStringLiteral("SPCOLOR"), QStringLiteral("颜色"), 60},
          {QStringLiteral("SPPINPAI"), QStringLiteral("品牌"), 70},
          {QStringLiteral("SPSN"), QStringLiteral("条形码"), 110},
          {QStringLiteral("ISSH"), QStringLiteral("审核状态"), 60},
          {QStringLiteral("DDATE"), QStringLiteral("业务日期"), 90}},
         TBillType::btInOutDetail,
         u"生成商品出入库明细报表错误,请重试："},
        {R::DetailByUnit,
         "frmInOutDetailByUnit",
         u"往来单位出入库明细",
         "mmInOutDetailByUnit",
         {"SPCODE", "SPNAME", "SPKG", "SPCOLOR", "SPPINPAI", "SPSN", "CKNAME", "BILLMAN", "CUSNAME"},
         {{QStringLiteral("CKNAME"), QStringLiteral("仓库名称"), 100},
          {QStringLiteral("BILLCODE"), QStringLiteral("单据编号"), 150},
          {QStringLiteral("CUSCODE"), QStringLiteral("往来单位编码"), 90},
          {QStringLiteral("CUSNAME"), QStringLiteral("往来单位名称"), 150},
          {QStringLiteral("DBILLCODE"), QStringLiteral("订单号码"), 100},
          {QStringLiteral("MYBILLCODE"), QStringLiteral("自定义单号"), 100},
          {QStringLiteral("DDATE"), QStringLiteral("业务日期"), 90},
          {QStringLiteral("BILLMAN"), QStringLiteral("经手人"), 70},
          {QStringLiteral("STYPE"), QStringLiteral("单据类型"), 90},
          {QStringLiteral("ISSH"), QStringLiteral("审核状态"), 60},
          {QStringLiteral("SHMAN"), QStringLiteral("审核人"), 70},
          {QStringLiteral("SPQTY"), QStringLiteral("数量"), 80, true, GridFormat::Count, true},
          {QStringLiteral("SPCODE"), QStringLiteral("商品编码"), 90},
          {QStringLiteral("SPNAME"), QStringLiteral("商品名称"), 150},
          {QStringLiteral("SPPRICE"), QStringLiteral("单价"), 80, true, GridFormat::Price},
          {QStringLiteral("JK"), QStringLiteral("折扣"), 60, true, GridFormat::Price},
          {QStringLiteral("JKPRICE"), QStringLiteral("折后价"), 80, true, GridFormat::Price},
          {QStringLiteral("SPMONEY"), QStringLiteral("金额"), 100, true, GridFormat::Money, true},
          {QStringLiteral("SPNOTE"), QStringLiteral("备注说明"), 120},
          {QStringLiteral("SPKG"), QStringLiteral("规格型号"), 90},
          {QStringLiteral("SPDW"), QStringLiteral("单位"), 50},
          {QStringLiteral("SPCOLOR"), QStringLiteral("颜色"), 60},
          {QStringLiteral("SPPINPAI"), QStringLiteral("品牌"), 70},
          {QStringLiteral("SPSN"), QStringLiteral("条形码"), 110}},
         TBillType::btInOutDetailByUnit,
         u"生成往来单位出入库明细报表错误,请重试："},
        {R::Summary,
         "frmInOutSum",
         u"进出存汇总",
         "mmInOutSum",
         {"SPCODE", "SPNAME", "SPKG", "SPCOLOR", "CKNAME", "SPPINPAI", "SPSN"},
         summaryGrid(),
         std::nullopt,
         u"生成商品进出存汇总表出错,请重试："},
    };
    for (const auto& k : kinds)
        if (k.report == report)
            return k;
    // A report not found in the table falls back to the detail kind.
    return kinds[0];
}

} // namespace

TfrmInOutReport::TfrmInOutReport(Tdm& dm, Report report, QWidget* parent)
    : TfrmBaseQueryLeftManager(dm, parent), kind_(kindOf(report))
{
    setObjectName(QString::fromLatin1(kind_.objectName));
    setWindowTitle(QString::fromUtf16(kind_.caption));
    btnView->hide();
    // Only kinds with a print type show the button, so the summary has none.
    btnPrint->setVisible(kind_.print.has_value());
    grid->setColumns(kind_.columns);
    grid->setFooterVisible(true);
    grid->setCaption(windowTitle());
    // The review state column shows text instead of a boolean value.
    grid->model()->setBoolTexts(QStringLiteral("ISSH"), QStringLiteral("已审核"), QStringLiteral("未审核"));
    setDataSet(&data_);

    QFormLayout* form = filterForm();
    // Building the rows can raise fb::Error, for example from the captions lookup. The error is
    // shown and construction continues. filter() treats absent filters as no narrowing.
    try {
        std::vector<ReportFilters::Filter> rows;
        for (const char* key : kind_.filters)
            rows.push_back(filterRow(dm_, QString::fromLatin1(key)));
        filters = new ReportFilters(dm_, leftPage(), form, std::move(rows));
        // The summary gets a red note instead of state options, so states stays unset and
        // RefreshRecord uses Confirmed. For the other reports, a state change triggers a refresh.
        if (report == Report::Summary) {
            lblNote = new QLabel(QStringLiteral("未审核单据不在汇总范围"), leftPage());
            lblNote->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
            form->addRow(lblNote);
        } else {
            states = new ReportStateOptions(leftPage(), form, [this] { RefreshRecord(); });
        }
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("初始化失败。") + e.message());
    }

    RefreshRecord();
    GetDBGridCol(dm_, objectName(), *grid);
    GetFieldInfo(dm_, *grid, QStringLiteral("FTABLENAME='ZLSPINFO'"));
    ModuleIfTrue(dm_, QString::fromLatin1(kind_.module), this);
}

InOutReports::Filter TfrmInOutReport::filter() const
{
    // All nine keys are read whatever the report, although the summary, for instance, has no
    // BILLMAN or CUSNAME row.
    InOutReports::Filter f;
    if (!filters)
        return f;
    f.code = filters->value(QStringLiteral("SPCODE"));
    f.name = filters->value(QStringLiteral("SPNAME"));
    f.spec = filters->value(QStringLiteral("SPKG"));
    f.colour = filters->value(QStringLiteral("SPCOLOR"));
    f.brand = filters->value(QStringLiteral("SPPINPAI"));
    f.barcode = filters->value(QStringLiteral("SPSN"));
    f.warehouse = filters->value(QStringLiteral("CKNAME"));
    f.employee = filters->value(QStringLiteral("BILLMAN"));
    f.partner = filters->value(QStringLiteral("CUSNAME"));
    return f;
}

void TfrmInOutReport::RefreshRecord()
{
    const QDate from = dtpBegin->date(), to = dtpEnd->date();
    // The state options exist only on the detail reports.
    const InOutReports::State state = states ? states->state() : InOutReports::State::Confirmed;
    BillQueries::BoundQuery query;
    switch (kind_.report) {
    case Report::Detail: query = InOutReports::detail(from, to, filter(), state); break;
    case Report::DetailByUnit: query = InOutReports::detailByUnit(from, to, filter(), state); break;
    // The summary query takes no state argument.
    case Report::Summary: query = InOutReports::summary(from, to, filter()); break;
    }
    const QString error = QString::fromUtf16(kind_.errorText);
    // A failing summary is reported as a warning; the two detail reports show an error.
    const bool warning = kind_.report == Report::Summary;
    openReport(data_, query, QStringLiteral("正在生成报表，请稍后......"), [&](const QString& message) {
        if (warning)
            ShowWarning(error + message);
        else
            ShowError(error + message);
    });
}

void TfrmInOutReport::PrintRecord()
{
    // A kind without a print type, such as the summary, does nothing here.
    if (!kind_.print)
        return;
    // The report dates are passed along with the data set.
    PrintReports::ShowReport(dm_, this, *kind_.print, reportDataFromDataSets(nullptr, -1, &data_), QString(),
                             dtpBegin->date(), dtpEnd->date());
}
