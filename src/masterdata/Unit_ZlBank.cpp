/*
 * The settlement-account list screen, built on the manager form. It shows kListSql in a grid whose
 * BANKMONEY column is the opening amount plus the stored balance. A static QPointer tracks the
 * most recent instance for instance() and drops to null when that form is destroyed. Adding and
 * editing run TfrmEditBank modally and then reload from the first page. Deleting first checks
 * whether the account is used.
 */
#include "masterdata/Unit_ZlBank.h"

#include "common/Common.h"
#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "framework/DataGrid.h"
#include "framework/DataGridModel.h"
#include "framework/DmScreens.h"
#include "masterdata/BankStore.h"
#include "masterdata/Unit_EditBank.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kNoRecord = QStringLiteral("当前没有结算帐户信息。");
} // namespace

// COALESCE treats a null as 0. For example, initMoney 100 with BankMoney null gives 100 instead of
// null.
const QString TfrmZlBank::kListSql =
    QStringLiteral("select BankCode,BankName,bankState, initmoney, bankNote,inputdate, lastdate, operman,"
                   "(COALESCE(initMoney,0)+COALESCE(BankMoney,0)) as \"BankMoney\" from zlbank");

QPointer<TfrmZlBank>& TfrmZlBank::current()
{
    // QPointer clears itself when the form is destroyed, so instance() returns nullptr instead of
    // a dangling pointer.
    static QPointer<TfrmZlBank> open;
    return open;
}

TfrmZlBank* TfrmZlBank::instance()
{
    return current().data();
}

TfrmZlBank::TfrmZlBank(Tdm& dm, QWidget* parent) : TfrmBaseBaseInfoNotLeftManager(dm, parent), data(kListSql)
{
    setObjectName(QStringLiteral("frmZlBank"));
    setWindowTitle(QStringLiteral("结算帐户管理"));
    // A form built later replaces the earlier one as current.
    current() = this;
    grid->model()->setBoolTexts(QStringLiteral("BANKSTATE"), QStringLiteral("启用"), QStringLiteral("停用"));
    btnClass->hide();
    content()->addWidget(grid, 1);
    grid->setColumns({{QStringLiteral("BANKCODE"), QStringLiteral("帐户编码")},
                      {QStringLiteral("BANKNAME"), QStringLiteral("帐户名称")},
                      {QStringLiteral("INITMONEY"), QStringLiteral("期初金额"), 100, true, GridFormat::Money},
                      {QStringLiteral("BANKMONEY"), QStringLiteral("当前余额"), 100, true, GridFormat::Money},
                      {QStringLiteral("BANKNOTE"), QStringLiteral("摘要说明")},
                      {QStringLiteral("BANKSTATE"), QStringLiteral("使用状态")},
                      {QStringLiteral("OPERMAN"), QStringLiteral("操作员")},
                      {QStringLiteral("INPUTDATE"), QStringLiteral("录入时间")},
                      {QStringLiteral("LASTDATE"), QStringLiteral("最后修改时间")}});
    setDataSet(&data);
    DBGridEhSum(dm_, *grid, QStringLiteral("当前余额,期初金额"));

    // The first load runs before the saved column layout and field captions are applied to the
    // grid.
    RefreshRecord(QString());
    GetDBGridCol(dm_, objectName(), *grid);
    GetFieldInfo(dm_, *grid, QStringLiteral("FTABLENAME=") + QuotedStr(QStringLiteral("ZLBANK")));
    ModuleIfTrue(dm_, QStringLiteral("mmZlBank"), this);
}

TfrmZlBank::~TfrmZlBank()
{
    data.close();
}

void TfrmZlBank::RefreshRecord(const QString& AWhere)
{
    // An empty condition becomes " WHERE 1=1"; any other condition must bring its own WHERE
    // keyword, because it is appended to the SQL that SqlBeforeWhere returns.
    const QString where = AWhere.trimmed().isEmpty() ? QStringLiteral(" WHERE 1=1") : AWhere;
    // The page is reset so each refresh starts from the first page.
    ResetPage();
    data.close();
    data.setSql(SqlBeforeWhere(data.sql()) + where);
    loadPage();
}

void TfrmZlBank::AddRecord()
{
    TfrmEditBank dialog(dm_, this);
    dialog.AddRecord();
    RefreshRecord(QString());
}

void TfrmZlBank::EditRecord()
{
    const int row = grid->currentRow();
    if (!data.isOpen() || row < 0 || row >= data.rowCount()) {
        ShowWarning(kNoRecord);
        return;
    }
    TfrmEditBank dialog(dm_, this);
    dialog.setRecord(data.row(row));
    dialog.EditRecord(data.row(row)[u"BANKCODE"].toString());
    RefreshRecord(QString());
}

void TfrmZlBank::DelRecord()
{
    const int row = grid->currentRow();
    if (!data.isOpen() || row < 0 || row >= data.rowCount()) {
        ShowWarning(kNoRecord);
        return;
    }
    const QString code = data.row(row)[u"BANKCODE"].toString();
    const QString inUse = QStringLiteral("本帐户已经在单据中使用，不能删除。");
    try {
        // Use is checked before asking the user; remove() returning false is reported with the
        // same in-use message.
        if (BankStore::isUsed(dm_.db(), code)) {
            ShowWarning(inUse);
            return;
        }
        if (!AskYesNo(QStringLiteral("是否真的要删除该结算帐户资料。")))
            return;
        if (!BankStore::remove(dm_.db(), code)) {
            ShowWarning(inUse);
            return;
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("删除失败。错误信息：") + errorText(e));
        return;
    }
    // loadPage keeps the current condition instead of resetting it as RefreshRecord would.
    loadPage();
}
