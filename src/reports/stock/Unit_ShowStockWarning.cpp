/*
 * Shows the stock-warning rows that the data module already holds, in a modal dialog with an Excel
 * export and a close button. The constructor binds the grid to dm_.stockWarning() and then applies
 * the saved column settings. done saves those settings back before the dialog closes.
 * showStockWarning only builds and runs the dialog; it never runs the warning query, so the caller
 * must run it first.
 */
#include "reports/stock/Unit_ShowStockWarning.h"

#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "framework/DataGrid.h"
#include "framework/DmScreens.h"
#include "framework/FormWidgets.h"
#include "framework/UnitBaseManagerForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmShowStockWarning::TfrmShowStockWarning(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmShowStockWarning"));
    setWindowTitle(QStringLiteral("库存警报簿"));
    resize(900, 480);
    grid = new TDataGrid(this);
    grid->setCaption(windowTitle());
    grid->setColumns({
        {QStringLiteral("CKNAME"), QStringLiteral("仓库名称"), 100},
        {QStringLiteral("SPCODE"), QStringLiteral("商品编码"), 90},
        {QStringLiteral("SPNAME"), QStringLiteral("商品名称"), 150},
        {QStringLiteral("SPKG"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("SPDW"), QStringLiteral("计量单位"), 60},
        {QStringLiteral("SPCOLOR"), QStringLiteral("颜色"), 60},
        {QStringLiteral("SPPINPAI"), QStringLiteral("品牌"), 80},
        {QStringLiteral("SPSN"), QStringLiteral("条形码"), 110},
        {QStringLiteral("SPLOW"), QStringLiteral("库存下限"), 70, true, GridFormat::Count},
        {QStringLiteral("SPHI"), QStringLiteral("库存上限"), 70, true, GridFormat::Count},
        {QStringLiteral("SPQTY"), QStringLiteral("库存数量"), 70, true, GridFormat::Count},
    });
    // The grid is given the data module's own stock-warning data set, so it lists whatever that
    // query last left there; refresh then draws it.
    grid->setDataSet(&dm_.stockWarning());
    grid->refresh();
    // The saved column settings for this screen are applied after the columns are defined, so they
    // override the defaults above.
    GetDBGridCol(dm_, objectName(), *grid);

    btnExport = makeButton(QStringLiteral("导出EXCEL(&E)"), "btnExport", this);
    connect(btnExport, &QPushButton::clicked, this,
            [this] { TfrmBaseManager::ToExcel(grid, QStringLiteral("StockWarning")); });
    auto* close = makeButton(QStringLiteral("关闭"), "btnClose", this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    auto* hint = new QLabel(QStringLiteral("提示：在【系统管理】-【系统参数设置】中可以取消该窗口的显示 "), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setStyleSheet(QStringLiteral("QLabel { color: #a00; }"));
    bottom->addWidget(hint);
    bottom->addStretch();
    bottom->addWidget(btnExport);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(bottom);
}

void TfrmShowStockWarning::done(int result)
{
    // Saving here rather than in a button handler covers both the close button and the window's
    // own close, since QDialog routes accept and reject through done.
    SaveDBGridCol(dm_, objectName(), *grid);
    TfrmBase::done(result);
}

void showStockWarning(Tdm& dm, QWidget* parent)
{
    // The dialog lives on the stack, so it is destroyed as soon as the modal run returns.
    TfrmShowStockWarning book(dm, parent);
    uiHost().runModal(book);
}
