/*
 * Implements the bill picker: for one bill kind and one partner it lists open bills, their return
 * bills and unsettled opening balances in a date range, and lets the user choose several. prepare
 * sets the kind, columns and captions and runs the first query. ShowMe adds the modal run and
 * returns whether a choice was made, and chosenBills then turns the selected grid rows into
 * PickedBill values. Every query reads FCusCode, so it must hold the partner before prepare or
 * ShowMe.
 */
#include "framework/Unit_SelectBill.h"

#include "framework/FormWidgets.h"

#include "common/BillKinds.h"

#include "common/Common.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/DataGrid.h"
#include "framework/DmScreens.h"
#include "framework/ListSearch.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelectBill::TfrmSelectBill(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmSelectBill"));
    setWindowTitle(QStringLiteral("单据选择（双击选择）"));
    resize(900, 480);

    auto* top = new QHBoxLayout;
    dtpBegin = makeDate(QStringLiteral("开始日期"), "dtpBegin", this, top);
    dtpEnd = makeDate(QStringLiteral("结束日期"), "dtpEnd", this, top);
    btnQuery = makeButton(QStringLiteral("查询"), "btnQuery", this);
    btnSelect = makeButton(QStringLiteral("选择"), "btnSelect", this);
    btnClose = makeButton(QStringLiteral("关闭"), "btnClose", this);
    top->addWidget(btnQuery);
    top->addStretch(1);
    top->addWidget(btnSelect);
    top->addWidget(btnClose);

    grid = new TDataGrid(this);
    grid->setObjectName(QStringLiteral("dbgrdBill"));
    grid->setCaption(windowTitle());
    // Multi-select lets the user choose several rows, and chosenBills reads them all.
    grid->setMultiSelect(true);
    grid->setDataSet(&data_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid, 1);

    const QDate today = dm_.today();
    dtpBegin->setDate(QDate(today.year(), today.month(), 1));
    dtpEnd->setDate(LastDayOfMonth(today));

    connect(btnQuery, &QPushButton::clicked, this, [this] { queryClicked(); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { selectClicked(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &TDataGrid::rowDoubleClicked, this, [this](int) { selectClicked(); });
}

QString TfrmSelectBill::listSql(const QString& billType, const QString& cusCode, const QDate& begin, const QDate& end)
{
    // The same partner and date filter is appended to all three parts of the union.
    const QString restrict = QStringLiteral(" AND CUSCODE=") + QuotedStr(cusCode)
                             + QStringLiteral(" AND DDATE BETWEEN ") + ListSearch::dateLiteral(begin)
                             + QStringLiteral(" AND ") + ListSearch::dateLiteral(end);
    // Only bills with ISSH true and ISOVER false are listed, and NOMONEY is what remains of
    // YSMONEY after GETEDMONEY.
    const QString trade =
        QStringLiteral("SELECT BILLCODE, DDATE, BILLMAN, CUSCODE, CUSNAME, BILLMONEY, YHMONEY, YSMONEY,GETEDMONEY, "
                       "(YSMONEY-GETEDMONEY) AS NOMONEY FROM BUSBILL WHERE ISSH=TRUE AND ISOVER=FALSE AND BILLTYPE=");
    QString returnKind;
    // XS pairs with XT and JH with TH, each with its own INITMONEY type number; any other kind
    // keeps an empty return kind and type 0.
    int initType = 0;
    if (billType == QStringLiteral("XS")) {
        returnKind = QStringLiteral("XT");
        initType = 1;
    } else if (billType == QStringLiteral("JH")) {
        returnKind = QStringLiteral("TH");
        initType = 2;
    }
    // The opening-balance part supplies 0 as YHMONEY and BILLMONEY as YSMONEY, so its ten columns
    // line up with the bill parts, and it keeps only rows where BILLMONEY and GETEDMONEY differ.
    return trade + QuotedStr(billType) + restrict + QStringLiteral(" UNION ALL ") + trade + QuotedStr(returnKind)
           + restrict + QStringLiteral(" UNION ALL ")
           + QStringLiteral("SELECT BILLCODE, DDATE, BILLMAN, CUSCODE, CUSNAME, BILLMONEY, 0 as YHMONEY, BillMoney as "
                            "YSMONEY,GETEDMONEY, (BILLMONEY-GETEDMONEY) AS NOMONEY FROM INITMONEY WHERE BILLMONEY <> "
                            "GETEDMONEY AND BILLTYPE=")
           + QString::number(initType) + restrict;
}

namespace {

// The columns as the bill lists of the kind title them: receivables say
// 客户 and 应收, payables 供应商 and 应付.
std::vector<GridColumn> billColumns(const QString& billType)
{
    // An unknown kind gets the sale wording and the party 单位, and so does a kind with an empty
    // party name; a kind with sale false titles YSMONEY 应付金额.
    const BillKinds::Kind* kind = BillKinds::find(billType);
    const bool sale = !kind || kind->sale;
    const QString party = kind && !kind->party.isEmpty() ? kind->party : QStringLiteral("单位");
    return {
        {QStringLiteral("BILLCODE"), QStringLiteral("单据编号"), 150},
        {QStringLiteral("DDATE"), QStringLiteral("单据日期"), 90},
        {QStringLiteral("BILLMAN"), QStringLiteral("经手人"), 70},
        {QStringLiteral("CUSCODE"), party + QStringLiteral("编码"), 90},
        {QStringLiteral("CUSNAME"), party + QStringLiteral("名称"), 160},
        {QStringLiteral("BILLMONEY"), QStringLiteral("单据金额"), 90, true, GridFormat::Money},
        {QStringLiteral("YHMONEY"), QStringLiteral("优惠金额"), 80, true, GridFormat::Money},
        {QStringLiteral("YSMONEY"), sale ? QStringLiteral("应收金额") : QStringLiteral("应付金额"), 90, true,
         GridFormat::Money},
        {QStringLiteral("GETEDMONEY"), sale ? QStringLiteral("已收金额") : QStringLiteral("已付金额"), 90},
        {QStringLiteral("NOMONEY"), sale ? QStringLiteral("未收金额") : QStringLiteral("未付金额"), 90, true,
         GridFormat::Money},
    };
}

} // namespace

void TfrmSelectBill::prepare(const QString& strBillType)
{
    FstrBillType = strBillType;
    // FisSelect is cleared so that a choice from an earlier run does not carry over.
    FisSelect = false;
    // The default columns go in first, then the kind's stored captions override them; an unknown
    // kind keeps the defaults.
    grid->setColumns(billColumns(strBillType));
    // The user's own captions of the bill list of the kind, as in its list.
    if (const BillKinds::Kind* kind = BillKinds::find(strBillType))
        GetFieldInfo(dm_, *grid, QStringLiteral("FTABLENAME='BUSBILL' AND FLAG=") + QuotedStr(kind->captionFlag));
    // The list is loaded before the dialog is shown, from the current dates and FCusCode.
    queryClicked();
}

bool TfrmSelectBill::ShowMe(const QString& strBillType)
{
    prepare(strBillType);
    uiHost().runModal(*this);
    return FisSelect;
}

void TfrmSelectBill::queryClicked()
{
    data_.setSql(listSql(FstrBillType, FCusCode, dtpBegin->date(), dtpEnd->date()));
    // On a database error the message is shown and the grid is refreshed anyway.
    try {
        WaitWindow wait(QStringLiteral("正在载入数据，请稍后......"));
        data_.open(dm_.db());
    } catch (const fb::Error& e) {
        ShowError(e.message());
    }
    grid->refresh();
    // Column widths are fitted again after every query.
    grid->AutoFitColumns();
}

void TfrmSelectBill::selectClicked()
{
    // A bill is always chosen: with nothing selected it is the one under the cursor.
    if (grid->selectedRows().empty() && grid->currentRow() >= 0)
        grid->setSelectedRows({grid->currentRow()});
    // FisSelect becomes true even when the grid had no current row; in that case chosenBills
    // returns an empty list.
    FisSelect = true;
    accept();
}

std::vector<PickedBill> TfrmSelectBill::chosenBills() const
{
    std::vector<PickedBill> out;
    // A closed or cancelled dialog yields no bills, whatever rows are still selected.
    if (!FisSelect)
        return out;
    // The selected indices are rows of data_, read in the order selectedRows gives them.
    for (int index : grid->selectedRows()) {
        const fb::Row& r = data_.row(index);
        out.push_back({r[u"BILLCODE"].toString(), r[u"DDATE"].toDate(), r[u"BILLMAN"].toString(),
                       r[u"CUSCODE"].toString(), r[u"CUSNAME"].toString(), r[u"BILLMONEY"].toDecimal(),
                       r[u"YHMONEY"].toDecimal(), r[u"YSMONEY"].toDecimal(), r[u"GETEDMONEY"].toDecimal(),
                       r[u"NOMONEY"].toDecimal()});
    }
    return out;
}
