#include "framework/Unit_SelectDBill.h"

#include "framework/DmScreens.h"
#include "framework/FormWidgets.h"

#include "common/Common.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/DataGrid.h"
#include "framework/ListSearch.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
bool openReporting(DataSet& data, fb::Database& db)
{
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
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdBill, &TDataGrid::currentRowChanged, this, [this](int row) { loadLines(row); });
    connect(grdBill, &TDataGrid::rowDoubleClicked, this, [this](int) { okClicked(); });
}

bool TfrmSelectDBill::isStockBill(const QString& billType)
{
    return billType == QStringLiteral("CK") || billType == QStringLiteral("RK");
}

QString TfrmSelectDBill::billListSql(const QString& billType, const QDate& begin, const QDate& end)
{
    const bool stock = isStockBill(billType);
    QStringList columns = {QStringLiteral("billcode as \"单据编号\""), QStringLiteral("billman as \"经手人\""),
                           QStringLiteral("ddate as \"业务日期\""), QStringLiteral("cuscode as \"单位编码\""),
                           QStringLiteral("cusname as \"单位名称\"")};
    if (stock)
        columns << QStringLiteral("inouttype as \"出入库类型\"");
    else
        columns << QStringLiteral("moneytype as \"结算方式\"") << QStringLiteral("shtype as \"送货方式\"")
                << QStringLiteral("dbillcode as \"订单号码\"");
    columns << QStringLiteral("ckname as \"仓库名称\"") << QStringLiteral("issh as \"审核状态\"")
            << QStringLiteral("shman as \"审核人\"") << QStringLiteral("inputdate as \"录入时间\"")
            << QStringLiteral("lastdate as \"最后修改时间\"") << QStringLiteral("billmoney as \"单据金额\"")
            << QStringLiteral("billqty as \"单据数量\"");
    if (!stock)
        columns << QStringLiteral("yhmoney as \"优惠金额\"") << QStringLiteral("ysmoney as \"应结算金额\"")
                << QStringLiteral("getedmoney as \"已结算金额\"");
    columns << QStringLiteral("billnote as \"摘要说明\"");
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
           + (stock ? QStringLiteral("RKBILL") : QStringLiteral("BUSBILL")) + QStringLiteral(" WHERE BILLTYPE=")
           + QuotedStr(billType) + QStringLiteral(" AND dDate BETWEEN ") + ListSearch::dateLiteral(begin)
           + QStringLiteral(" AND ") + ListSearch::dateLiteral(end);
}

QString TfrmSelectDBill::lineSql(const QString& billType)
{
    const bool stock = isStockBill(billType);
    QString sql = QStringLiteral(
        "SELECT spcode as \"商品编码\", spname as \"商品名称\", spkg as \"规格型号\", spdw as \"计量单位\", "
        "spcolor as \"颜色\", sppinpai as \"品牌\", spsn as \"条形码\", spqty as \"数量\", spprice as \"单价\", ");
    if (!stock)
        sql += QStringLiteral("jk as \"折扣\", jkprice as \"折后价\", ");
    sql += QStringLiteral("spmoney as \"金额\", spnote as \"备注\", ");
    sql += stock ? QStringLiteral("0 as spinprice FROM rkbill_2") : QStringLiteral("spinprice FROM busbill_2");
    return sql + QStringLiteral(" WHERE billcode=:sBillCode");
}

void TfrmSelectDBill::prepare()
{
    const QDate today = dm_.today();
    dtpBegin->setDate(QDate(today.year(), today.month(), 1));
    dtpEnd->setDate(LastDayOfMonth(today));
    setWindowState(windowState() | Qt::WindowMaximized);
    grdBill->applyFontSize();
    grdLine->applyFontSize();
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
    bills_.setSql(billListSql(FstrBillType, dtpBegin->date(), dtpEnd->date()));
    openReporting(bills_, dm_.db());
    {
        // The refresh makes the first bill current; its lines are loaded below.
        const QSignalBlocker block(grdBill);
        grdBill->refresh();
    }
    grdBill->AutoFitColumns();
    loadLines(grdBill->currentRow());
}

void TfrmSelectDBill::loadLines(int billRow)
{
    lineBillCode_ =
        billRow >= 0 && billRow < bills_.rowCount() ? bills_.row(billRow)[u"单据编号"].toString() : QString();
    lines_.setSql(lineSql(FstrBillType));
    lines_.setParams({{QStringLiteral("sBillCode"), lineBillCode_}});
    openReporting(lines_, dm_.db());
    grdLine->refresh();
    if (const int in = grdLine->columnIndex(u"SPINPRICE"); in >= 0)
        grdLine->setColumnVisible(in, false);
    grdLine->AutoFitColumns();
    GetFieldInfo(dm_, *grdLine, QStringLiteral("FTABLENAME='ZLSPINFO'"));
}

void TfrmSelectDBill::selectAll()
{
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
    std::vector<PickedLine> out;
    if (!FIsSelect)
        return out;
    for (int index : grdLine->selectedRows()) {
        const fb::Row& r = lines_.row(index);
        PickedLine line;
        line.billCode = lineBillCode_;
        line.spCode = r[u"商品编码"].toString();
        line.spName = r[u"商品名称"].toString();
        line.spKg = r[u"规格型号"].toString();
        line.spDw = r[u"计量单位"].toString();
        line.spColor = r[u"颜色"].toString();
        line.spPinPai = r[u"品牌"].toString();
        line.spSn = r[u"条形码"].toString();
        line.spQty = r[u"数量"].toDecimal();
        line.spPrice = r[u"单价"].toDecimal();
        if (r.has(u"折扣"))
            line.jk = r[u"折扣"].toDecimal();
        if (r.has(u"折后价"))
            line.jkPrice = r[u"折后价"].toDecimal();
        line.spMoney = r[u"金额"].toDecimal();
        line.spNote = r[u"备注"].toString();
        line.spInPrice = r[u"SPINPRICE"].toDecimal();
        out.push_back(line);
    }
    return out;
}
