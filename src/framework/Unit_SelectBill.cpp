#include "framework/Unit_SelectBill.h"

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
    const QString restrict = QStringLiteral(" AND CUSCODE=") + QuotedStr(cusCode)
                             + QStringLiteral(" AND DDATE BETWEEN ") + ListSearch::dateLiteral(begin)
                             + QStringLiteral(" AND ") + ListSearch::dateLiteral(end);
    const QString trade =
        QStringLiteral("SELECT BILLCODE, DDATE, BILLMAN, CUSCODE, CUSNAME, BILLMONEY, YHMONEY, YSMONEY,GETEDMONEY, "
                       "(YSMONEY-GETEDMONEY) AS NOMONEY FROM BUSBILL WHERE ISSH=TRUE AND ISOVER=FALSE AND BILLTYPE=");
    QString returnKind;
    int initType = 0;
    if (billType == QStringLiteral("XS")) {
        returnKind = QStringLiteral("XT");
        initType = 1;
    } else if (billType == QStringLiteral("JH")) {
        returnKind = QStringLiteral("TH");
        initType = 2;
    }
    return trade + QuotedStr(billType) + restrict + QStringLiteral(" UNION ALL ") + trade + QuotedStr(returnKind)
           + restrict + QStringLiteral(" UNION ALL ")
           + QStringLiteral("SELECT BILLCODE, DDATE, BILLMAN, CUSCODE, CUSNAME, BILLMONEY, 0 as YHMONEY, BillMoney as "
                            "YSMONEY,GETEDMONEY, (BILLMONEY-GETEDMONEY) AS NOMONEY FROM INITMONEY WHERE BILLMONEY <> "
                            "GETEDMONEY AND BILLTYPE=")
           + QString::number(initType) + restrict;
}

void TfrmSelectBill::prepare(const QString& strBillType)
{
    FstrBillType = strBillType;
    FisSelect = false;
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
    try {
        WaitWindow wait(QStringLiteral("正在载入数据，请稍后......"));
        data_.open(dm_.db());
    } catch (const fb::Error& e) {
        ShowError(e.message());
    }
    grid->refresh();
    for (const char16_t* field : {u"BILLMONEY", u"YHMONEY", u"YSMONEY", u"NOMONEY"})
        if (const int index = grid->columnIndex(QStringView(field)); index >= 0)
            grid->setColumnFormat(index, GridFormat::Money);
    grid->AutoFitColumns();
}

void TfrmSelectBill::selectClicked()
{
    // A bill is always chosen: with nothing selected it is the one under the cursor.
    if (grid->selectedRows().empty() && grid->currentRow() >= 0)
        grid->setSelectedRows({grid->currentRow()});
    FisSelect = true;
    accept();
}

std::vector<PickedBill> TfrmSelectBill::chosenBills() const
{
    std::vector<PickedBill> out;
    if (!FisSelect)
        return out;
    for (int index : grid->selectedRows()) {
        const fb::Row& r = data_.row(index);
        out.push_back({r[u"BILLCODE"].toString(), r[u"DDATE"].toDate(), r[u"BILLMAN"].toString(),
                       r[u"CUSCODE"].toString(), r[u"CUSNAME"].toString(), r[u"BILLMONEY"].toDecimal(),
                       r[u"YHMONEY"].toDecimal(), r[u"YSMONEY"].toDecimal(), r[u"GETEDMONEY"].toDecimal(),
                       r[u"NOMONEY"].toDecimal()});
    }
    return out;
}
