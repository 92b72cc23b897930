/*
 * Lets the operator copy goods lines from earlier bills: an upper grid lists the bills of one kind
 * between two dates, a lower grid the lines of the bill under the cursor, of which several may be
 * selected. Statements are built from column tables that carry a built-in title for each field;
 * the title becomes the column's name in the result, and the field's stored caption, where there
 * is one, replaces it in the header only. The caller sets FstrBillType and calls ShowMe; prepare
 * sets the dates and runs queryClicked, which reloads the bills and then the lines of the current
 * one, and every later change of current bill reloads the lines. okClicked accepts only with bills
 * listed and lines selected, and chosenLines then reads those lines by their titles.
 */
#include "framework/Unit_SelectDBill.h"

#include "common/BillKinds.h"

#include "framework/FormWidgets.h"

#include "common/Common.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/DataGrid.h"
#include "framework/ListSearch.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// All marks columns both kinds of bill have, Trade those only trade bills have, Stock those only
// stock bills have.
enum class Kinds { All, Trade, Stock };

// A column of the picker's statements: the field and the title it is
// selected as.
struct TitledColumn {
    const char* field;
    const char* title;
    Kinds kinds;
};

// Select order, and so the order the bill grid shows.
const TitledColumn kBillColumns[] = {
    {"billcode", "单据编号", Kinds::All},       {"billman", "经手人", Kinds::All},
    {"ddate", "业务日期", Kinds::All},          {"cuscode", "单位编码", Kinds::All},
    {"cusname", "单位名称", Kinds::All},        {"inouttype", "出入库类型", Kinds::Stock},
    {"moneytype", "结算方式", Kinds::Trade},    {"shtype", "送货方式", Kinds::Trade},
    {"dbillcode", "订单号码", Kinds::Trade},    {"ckname", "仓库名称", Kinds::All},
    {"issh", "审核状态", Kinds::All},           {"shman", "审核人", Kinds::All},
    {"inputdate", "录入时间", Kinds::All},      {"lastdate", "最后修改时间", Kinds::All},
    {"billmoney", "单据金额", Kinds::All},      {"billqty", "单据数量", Kinds::All},
    {"yhmoney", "优惠金额", Kinds::Trade},      {"ysmoney", "应结算金额", Kinds::Trade},
    {"getedmoney", "已结算金额", Kinds::Trade}, {"billnote", "摘要说明", Kinds::All},
};

const TitledColumn kLineColumns[] = {
    {"spcode", "商品编码", Kinds::All}, {"spname", "商品名称", Kinds::All},  {"spkg", "规格型号", Kinds::All},
    {"spdw", "计量单位", Kinds::All},   {"spcolor", "颜色", Kinds::All},     {"sppinpai", "品牌", Kinds::All},
    {"spsn", "条形码", Kinds::All},     {"spqty", "数量", Kinds::All},       {"spprice", "单价", Kinds::All},
    {"jk", "折扣", Kinds::Trade},       {"jkprice", "折后价", Kinds::Trade}, {"spmoney", "金额", Kinds::All},
    {"spnote", "备注", Kinds::All},
};

// A Trade column with stock false: (Trade == Stock) is false, which equals stock, so it belongs; a
// Stock column with stock false gives true against false and is left out.
bool belongs(const TitledColumn& c, bool stock)
{
    return c.kinds == Kinds::All || (c.kinds == Kinds::Stock) == stock;
}

template <size_t N>
QStringList selected(const TitledColumn (&columns)[N], bool stock)
{
    QStringList out;
    // Each kept column becomes, say, billcode as "单据编号"; the double quotes let the title serve as
    // the result column's name.
    for (const TitledColumn& c : columns)
        if (belongs(c, stock))
            out << QString::fromLatin1(c.field) + QStringLiteral(" as \"") + QString::fromUtf8(c.title)
                       + QLatin1Char('"');
    return out;
}

// The columns are named by their built-in titles, which the screens read
// them by; the user's caption of the field, where there is one, is what the
// header shows.
template <size_t N>
void applyCaptions(Tdm& dm, TDataGrid& grid, const TitledColumn (&columns)[N], const QString& filter)
{
    // Columns of the other kind of bill are not in the grid, so their index is negative and they
    // are skipped.
    for (const TitledColumn& c : columns) {
        const int index = grid.columnIndex(QString::fromUtf8(c.title));
        if (index < 0)
            continue;
        // The field is matched upper-cased: billcode is looked up as FFIELDNAME='BILLCODE', within
        // the table and flag that the filter names.
        const QString caption = dm.GetFieldInfo(filter + QStringLiteral(" AND FFIELDNAME=")
                                                + QuotedStr(QString::fromLatin1(c.field).toUpper()))
                                    .trimmed();
        // Without a stored caption the built-in title stays in the header.
        if (!caption.isEmpty())
            grid.setColumnTitle(index, caption);
    }
}

bool openReporting(DataSet& data, fb::Database& db)
{
    // The wait window ends with the open, before any error message is shown; callers go on to
    // refresh the grid whatever this returns.
    try {
        WaitWindow wait(QStringLiteral("正在载入数据，请稍后......"));
        data.open(db);
        return true;
    } catch (const fb::Error& e) {
        ShowError(e.message());
        return false;
    }
}
} // namespace

TfrmSelectDBill::TfrmSelectDBill(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmSelectDBill"));
    setWindowTitle(QStringLiteral("单据选择"));
    resize(1000, 640);

    auto* top = new QHBoxLayout;
    dtpBegin = makeDate(QStringLiteral("开始日期"), "dtpBegin", this, top);
    dtpEnd = makeDate(QStringLiteral("结束日期"), "dtpEnd", this, top);
    btnQuery = makeButton(QStringLiteral("查询"), "btnQuery", this);
    btnSelectAll = makeButton(QStringLiteral("全选"), "btnSelectAll", this);
    btnClearAll = makeButton(QStringLiteral("全不选"), "btnClearAll", this);
    btnOk = makeButton(QStringLiteral("确定(&S)"), "btnOk", this);
    btnClose = makeButton(QStringLiteral("关闭"), "btnClose", this);
    top->addWidget(btnQuery);
    top->addStretch(1);
    for (QPushButton* b : {btnSelectAll, btnClearAll, btnOk, btnClose})
        top->addWidget(b);

    grdBill = new TDataGrid(this);
    grdBill->setObjectName(QStringLiteral("grdBill"));
    grdBill->setCaption(QStringLiteral("单据"));
    grdBill->setDataSet(&bills_);
    grdLine = new TDataGrid(this);
    grdLine->setObjectName(QStringLiteral("grdLine"));
    grdLine->setCaption(QStringLiteral("商品明细"));
    // Only the lines allow several selected rows; the bill grid only has a current row.
    grdLine->setMultiSelect(true);
    grdLine->setDataSet(&lines_);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(grdBill);
    split->addWidget(grdLine);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    connect(btnQuery, &QPushButton::clicked, this, [this] { queryClicked(); });
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { selectAll(); });
    connect(btnClearAll, &QPushButton::clicked, this, [this] { clearAll(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { okClicked(); });
    // Closing rejects, so FIsSelect stays as prepare left it.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Every change of current bill reloads the lower grid.
    connect(grdBill, &TDataGrid::currentRowChanged, this, [this](int row) { loadLines(row); });
    // A double click on a bill acts as OK, so it still needs selected lines.
    connect(grdBill, &TDataGrid::rowDoubleClicked, this, [this](int) { okClicked(); });
}

bool TfrmSelectDBill::isStockBill(const QString& billType)
{
    const BillKinds::Kind* kind = BillKinds::find(billType);
    // A kind counts as a stock bill only when its head table is RKBILL; an unknown kind is treated
    // as a trade bill.
    return kind && kind->headTable == u"RKBILL";
}

QString TfrmSelectDBill::captionFlag(const QString& billType)
{
    const BillKinds::Kind* kind = BillKinds::find(billType);
    // An unknown kind gives an empty flag.
    return kind ? kind->captionFlag : QString();
}

QString TfrmSelectDBill::billListSql(const QString& billType)
{
    const bool stock = isStockBill(billType);
    // For a trade kind this is SELECT billcode as "单据编号", … FROM BUSBILL WHERE BILLTYPE=:kind AND
    // dDate BETWEEN :dt1 AND :dt2, without the stock-only column.
    return QStringLiteral("SELECT ") + selected(kBillColumns, stock).join(QStringLiteral(", "))
           + QStringLiteral(" FROM ") + (stock ? QStringLiteral("RKBILL") : QStringLiteral("BUSBILL"))
           + QStringLiteral(" WHERE BILLTYPE=:kind AND dDate BETWEEN :dt1 AND :dt2");
}

QString TfrmSelectDBill::lineSql(const QString& billType)
{
    const bool stock = isStockBill(billType);
    // Stock lines select a constant 0 so that every result has the purchase-price column
    // chosenLines reads; being unquoted, its name is folded to upper case as SPINPRICE.
    return QStringLiteral("SELECT ") + selected(kLineColumns, stock).join(QStringLiteral(", "))
           + (stock ? QStringLiteral(", 0 as spinprice FROM rkbill_2") : QStringLiteral(", spinprice FROM busbill_2"))
           + QStringLiteral(" WHERE billcode=:sBillCode");
}

void TfrmSelectDBill::prepare()
{
    const QDate today = dm_.today();
    // The range runs from the first to the last day of the month of the data module's date.
    dtpBegin->setDate(QDate(today.year(), today.month(), 1));
    dtpEnd->setDate(LastDayOfMonth(today));
    setWindowState(windowState() | Qt::WindowMaximized);
    grdBill->applyFontSize();
    grdLine->applyFontSize();
    // Reset before the query, so a reused screen starts with nothing chosen.
    FIsSelect = false;
    queryClicked();
}

bool TfrmSelectDBill::ShowMe()
{
    prepare();
    uiHost().runModal(*this);
    return FIsSelect;
}

void TfrmSelectDBill::queryClicked()
{
    // The statement is rebuilt on every query, since FstrBillType decides the table and the
    // columns.
    bills_.setSql(billListSql(FstrBillType));
    // The kind is trimmed and upper-cased, so " xs" is queried as "XS".
    bills_.setParams({{QStringLiteral("kind"), FstrBillType.trimmed().toUpper()},
                      {QStringLiteral("dt1"), dtpBegin->date()},
                      {QStringLiteral("dt2"), dtpEnd->date()}});
    openReporting(bills_, dm_.db());
    {
        // The refresh makes the first bill current; its lines are loaded below.
        const QSignalBlocker block(grdBill);
        grdBill->refresh();
    }
    // Bill captions are looked up under the bill's head table and the kind's caption flag.
    applyCaptions(dm_, *grdBill, kBillColumns,
                  QStringLiteral("FTABLENAME=")
                      + QuotedStr(isStockBill(FstrBillType) ? QStringLiteral("RKBILL") : QStringLiteral("BUSBILL"))
                      + QStringLiteral(" AND FLAG=") + QuotedStr(captionFlag(FstrBillType)));
    grdBill->AutoFitColumns();
    // With no bills the current row is negative, which loadLines turns into an empty bill code.
    loadLines(grdBill->currentRow());
}

void TfrmSelectDBill::loadLines(int billRow)
{
    // Read by the built-in title, which is the column's name in the result; a row outside the list
    // gives an empty code.
    lineBillCode_ =
        billRow >= 0 && billRow < bills_.rowCount() ? bills_.row(billRow)[u"单据编号"].toString() : QString();
    lines_.setSql(lineSql(FstrBillType));
    lines_.setParams({{QStringLiteral("sBillCode"), lineBillCode_}});
    openReporting(lines_, dm_.db());
    // The grid shows the lines whether or not the open succeeded.
    grdLine->refresh();
    // Kept for the copied lines, not for the eye.
    if (const int in = grdLine->columnIndex(u"SPINPRICE"); in >= 0)
        grdLine->setColumnVisible(in, false);
    // Line captions come from the goods table's field info.
    applyCaptions(dm_, *grdLine, kLineColumns, QStringLiteral("FTABLENAME='ZLSPINFO'"));
    grdLine->AutoFitColumns();
}

void TfrmSelectDBill::selectAll()
{
    // Every line row, 0 to count minus one.
    std::vector<int> rows(static_cast<size_t>(lines_.rowCount()));
    for (int i = 0; i < lines_.rowCount(); ++i)
        rows[static_cast<size_t>(i)] = i;
    grdLine->setSelectedRows(rows);
}

void TfrmSelectDBill::clearAll()
{
    grdLine->setSelectedRows({});
}

void TfrmSelectDBill::okClicked()
{
    // Both checks come before FIsSelect is set, so a warning leaves the screen open and nothing
    // chosen.
    if (bills_.isEmpty()) {
        ShowWarning(QStringLiteral("没有单据信息。"));
        return;
    }
    if (grdLine->selectedRows().empty()) {
        ShowWarning(QStringLiteral("请选择商品明细。"));
        return;
    }
    FIsSelect = true;
    accept();
}

std::vector<PickedLine> TfrmSelectDBill::chosenLines() const
{
    // The selected rows index lines_, which holds the lines of one bill only, so every picked line
    // gets the same bill code.
    std::vector<PickedLine> out;
    if (!FIsSelect)
        return out;
    for (int index : grdLine->selectedRows()) {
        const fb::Row& r = lines_.row(index);
        PickedLine line;
        line.billCode = lineBillCode_;
        line.code = r[u"商品编码"].toString();
        line.name = r[u"商品名称"].toString();
        line.spec = r[u"规格型号"].toString();
        line.unit = r[u"计量单位"].toString();
        line.colour = r[u"颜色"].toString();
        line.brand = r[u"品牌"].toString();
        line.barcode = r[u"条形码"].toString();
        line.qty = r[u"数量"].toDecimal();
        line.price = r[u"单价"].toDecimal();
        // Discount columns exist for trade bills only, so for stock bills jk and jkPrice stay
        // empty.
        if (r.has(u"折扣"))
            line.jk = r[u"折扣"].toDecimal();
        if (r.has(u"折后价"))
            line.jkPrice = r[u"折后价"].toDecimal();
        line.money = r[u"金额"].toDecimal();
        line.note = r[u"备注"].toString();
        // Stock bills give 0 here through the constant column of lineSql.
        line.inPrice = r[u"SPINPRICE"].toDecimal();
        out.push_back(line);
    }
    return out;
}
