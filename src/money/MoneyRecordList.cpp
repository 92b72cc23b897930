/*
 * One list screen serves every money-record kind. The constructor adds widgets according to the
 * kind's family, builds the columns from the kind and loads the first page. Add, edit and delete
 * first check the selected row against the loaded data (no row, confirmed, referenced), then open
 * the entry dialog or call MoneyRecordStore. Confirm and cancel go through MoneyRecordPosting.
 * Each action reloads the list after it has called the dialog, the store or the posting. kind_ is
 * a reference, so the Kind passed in must outlive the screen; the Kinds from
 * MoneyRecordKinds::all() do.
 */
#include "money/MoneyRecordList.h"

#include "common/Common.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/DataGrid.h"
#include "framework/DataGridModel.h"
#include "framework/DmScreens.h"
#include "money/MoneyRecordDialog.h"
#include "money/MoneyRecordPosting.h"
#include "money/MoneyRecordStore.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using MoneyRecordKinds::Family;

} // namespace

TfrmMoneyRecordList::TfrmMoneyRecordList(Tdm& dm, const MoneyRecordKinds::Kind& kind, QWidget* parent)
    : TfrmBaseBaseInfoNotLeftManager(dm, parent), kind_(kind), data_(kind.listSql)
{
    setObjectName(kind.listName);
    setWindowTitle(kind.caption);
    btnClass->hide();
    // Only advances and income/expenses get the confirm and cancel buttons. For opening kinds,
    // btnConfirm and btnCancel stay nullptr.
    if (kind.confirms()) {
        btnConfirm = addToolButton(QStringLiteral("审核"), "btnConfirm");
        btnCancel = addToolButton(QStringLiteral("去审"), "btnCancel");
        connect(btnConfirm, &QPushButton::clicked, this, [this] { ConfirRecord(); });
        connect(btnCancel, &QPushButton::clicked, this, [this] { CancelRecord(); });
    }
    // Each type button sets condition_ and reloads. RefreshRecord reads condition_ only for this
    // family.
    if (kind.family == Family::IncomeExpense) {
        auto* types = new QHBoxLayout;
        rbAll = new QRadioButton(QStringLiteral("全部"), this);
        rbIncome = new QRadioButton(QStringLiteral("收入单据"), this);
        rbExpense = new QRadioButton(QStringLiteral("支出单据"), this);
        rbAll->setChecked(true);
        for (QRadioButton* r : {rbAll, rbIncome, rbExpense})
            types->addWidget(r);
        types->addStretch();
        content()->addLayout(types);
        // Fixed texts of ours, never the user's.
        connect(rbAll, &QRadioButton::clicked, this, [this] {
            condition_.clear();
            RefreshRecord(QString());
        });
        connect(rbIncome, &QRadioButton::clicked, this, [this] {
            condition_ = QStringLiteral(" WHERE SZTYPE='日常收入'");
            RefreshRecord(QString());
        });
        connect(rbExpense, &QRadioButton::clicked, this, [this] {
            condition_ = QStringLiteral(" WHERE SZTYPE='日常支出'");
            RefreshRecord(QString());
        });
    }
    // The grid is added after the filter row, so the filter sits above it. The stretch factor of 1
    // gives the grid the remaining height.
    content()->addWidget(grid, 1);
    buildColumns();
    setDataSet(&data_);
    DBGridEhSum(dm_, *grid, kind.sums);
    RefreshRecord(QString());
    GetDBGridCol(dm_, objectName(), *grid);
    ModuleIfTrue(dm_, kind.menuItem, this);
}

void TfrmMoneyRecordList::buildColumns()
{
    // A money column gets a footer sum only when its caption is in the kind's comma-separated
    // sums. For income and expenses that means 收入金额 and 支出金额, so BILLMONEY (captioned 收支金额) is
    // shown but not totalled. For opening receivables the sums are "已收金额,期初应收金额", so both
    // BILLMONEY and GETEDMONEY are summed.
    const QStringList sums = kind_.sums.split(QLatin1Char(','));
    const auto money = [&sums](const char* column, const QString& caption) {
        return GridColumn{QString::fromLatin1(column), caption, 100, true, GridFormat::Money, sums.contains(caption)};
    };
    // The code, date and handler columns come first for every kind. The switch appends each
    // family's own columns after them, in display order.
    std::vector<GridColumn> c = {{QStringLiteral("BILLCODE"), QStringLiteral("单据编号"), 150},
                                 {QStringLiteral("DDATE"), QStringLiteral("业务日期"), 90},
                                 {QStringLiteral("BILLMAN"), QStringLiteral("经手人"), 70}};
    switch (kind_.family) {
    case Family::Opening:
        c.insert(c.end(), {{QStringLiteral("CUSCODE"), kind_.partnerWord + QStringLiteral("编码"), 90},
                           {QStringLiteral("CUSNAME"), kind_.partnerWord + QStringLiteral("名称"), 160},
                           {QStringLiteral("INPUTDATE"), QStringLiteral("录入时间"), 130},
                           {QStringLiteral("LASTDATE"), QStringLiteral("最后修改时间"), 130},
                           money("BILLMONEY", kind_.amountCaption),
                           money("GETEDMONEY", kind_.paidCaption),
                           {QStringLiteral("OPERMAN"), QStringLiteral("操作员"), 70},
                           {QStringLiteral("BILLNOTE"), QStringLiteral("摘要说明"), 160}});
        break;
    case Family::Advance:
        c.insert(c.end(), {{QStringLiteral("CUSCODE"), kind_.partnerWord + QStringLiteral("编码"), 90},
                           {QStringLiteral("CUSNAME"), kind_.partnerWord + QStringLiteral("名称"), 160},
                           money("BILLMONEY", kind_.amountCaption),
                           {QStringLiteral("BANKCODE"), QStringLiteral("帐户编码"), 80},
                           {QStringLiteral("BANKNAME"), QStringLiteral("帐户名称"), 100},
                           {QStringLiteral("BILLNOTE"), QStringLiteral("摘要说明"), 160},
                           {QStringLiteral("ISSH"), QStringLiteral("审核状态"), 70},
                           {QStringLiteral("SHMAN"), QStringLiteral("审核人"), 70},
                           {QStringLiteral("OPERMAN"), QStringLiteral("操作员"), 70},
                           {QStringLiteral("INPUTDATE"), QStringLiteral("录入时间"), 130},
                           {QStringLiteral("LASTDATE"), QStringLiteral("最后修改时间"), 130}});
        break;
    case Family::IncomeExpense:
        c.insert(c.end(), {{QStringLiteral("SZTYPE"), QStringLiteral("收支类型"), 80},
                           {QStringLiteral("FEETYPE"), QStringLiteral("费用类型"), 90},
                           {QStringLiteral("BANKCODE"), QStringLiteral("帐户编码"), 80},
                           {QStringLiteral("BANKNAME"), QStringLiteral("帐户名称"), 100},
                           money("BILLMONEY", kind_.amountCaption),
                           money("SRMONEY", QStringLiteral("收入金额")),
                           money("ZCMONEY", QStringLiteral("支出金额")),
                           {QStringLiteral("ISSH"), QStringLiteral("审核状态"), 70},
                           {QStringLiteral("SHMAN"), QStringLiteral("审核人"), 70},
                           {QStringLiteral("OPERMAN"), QStringLiteral("操作员"), 70},
                           {QStringLiteral("INPUTDATE"), QStringLiteral("录入时间"), 130},
                           {QStringLiteral("LASTDATE"), QStringLiteral("最后修改时间"), 130},
                           {QStringLiteral("BILLNOTE"), QStringLiteral("摘要说明"), 160}});
        break;
    }
    grid->setColumns(c);
    grid->setFooterVisible(true);
    // ISSH shows as the confirmed or unconfirmed text instead of a raw boolean.
    grid->model()->setBoolTexts(QStringLiteral("ISSH"), QStringLiteral("已审核"), QStringLiteral("未审核"));
}

void TfrmMoneyRecordList::RefreshRecord(const QString&)
{
    // The kind's own condition; the search text of the toolbar is not used.
    QString where;
    // Income and expenses filter on condition_, using WHERE 1 = 1 when all types are shown so the
    // statement always has a WHERE clause, and list the newest codes first. The other kinds share
    // their table with the opposite side and filter by the kind's billType. For example, payables
    // get " WHERE BILLTYPE=2".
    if (kind_.family == Family::IncomeExpense)
        where = (condition_.isEmpty() ? QStringLiteral(" WHERE 1 = 1") : condition_)
                + QStringLiteral(" ORDER BY BILLCODE DESC");
    else
        where = QStringLiteral(" WHERE BILLTYPE=%1").arg(kind_.billType);
    // Paging restarts at the first page, and the data set is closed before its SQL changes. A
    // database error while loading is shown here rather than thrown, so the actions that end by
    // calling this never receive it.
    ResetPage();
    data_.close();
    data_.setSql(SqlBeforeWhere(data_.sql()) + where);
    try {
        WaitWindow wait(QStringLiteral("下载数据"));
        loadPage();
    } catch (const fb::Error& e) {
        ShowError(e.message());
    }
}

QString TfrmMoneyRecordList::currentCode() const
{
    // The grid's current row indexes data_ directly. An out-of-range row, such as -1 with nothing
    // selected, gives an empty code, which every action treats as "no row". The code is trimmed,
    // as fromRow trims the codes it reads.
    const int row = grid->currentRow();
    return row >= 0 && row < data_.rowCount() ? data_.row(row)[u"BILLCODE"].toString().trimmed() : QString();
}

bool TfrmMoneyRecordList::currentConfirmed() const
{
    const int row = grid->currentRow();
    // Returns false for opening kinds and for a missing row, and a NULL ISSH counts as
    // unconfirmed. This reads the loaded page, which can be stale; the store and the posting check
    // the state again under the record's lock.
    if (!kind_.confirms() || row < 0 || row >= data_.rowCount())
        return false;
    const fb::Value& v = data_.row(row)[u"ISSH"];
    return !v.isNull() && v.toBool();
}

void TfrmMoneyRecordList::AddRecord()
{
    // A failure to open the dialog is shown, and the list reloads whether or not a record was
    // added.
    try {
        TfrmMoneyRecordBill dialog(dm_, kind_, this);
        dialog.AddRecord();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("打开窗体失败。") + QString::fromUtf8(e.what()));
    }
    RefreshRecord(QString());
}

void TfrmMoneyRecordList::EditRecord()
{
    const QString code = currentCode();
    if (code.isEmpty()) {
        ShowWarning(kind_.noRow);
        return;
    }
    // Opening records that a receipt or payment line already refers to cannot be edited. This read
    // runs in its own read-only transaction, so it is only a first check; the store's replace and
    // remove repeat it under the record's lock.
    try {
        if (kind_.family == Family::Opening && MoneyRecordStore::referenced(dm_.db(), code)) {
            ShowWarning(kind_.editReferenced);
            return;
        }
    } catch (const fb::Error& e) {
        ShowError(e.message());
        return;
    }
    // Confirmation is checked after the reference check. For opening kinds currentConfirmed is
    // always false, so only the referenced text can appear for them.
    if (currentConfirmed()) {
        ShowWarning(kind_.editConfirmed);
        return;
    }
    TfrmMoneyRecordBill dialog(dm_, kind_, this);
    dialog.EditRecord(code);
    RefreshRecord(QString());
}

void TfrmMoneyRecordList::DelRecord()
{
    const QString code = currentCode();
    if (code.isEmpty()) {
        ShowWarning(kind_.noRow);
        return;
    }
    // Delete checks confirmation first and the reference second, the reverse of EditRecord. The
    // question is asked only after both checks pass.
    if (currentConfirmed()) {
        ShowWarning(kind_.deleteConfirmed);
        return;
    }
    try {
        if (kind_.family == Family::Opening && MoneyRecordStore::referenced(dm_.db(), code)) {
            ShowWarning(kind_.deleteReferenced);
            return;
        }
        if (!AskYesNo(kind_.deleteQuestion))
            return;
        using MoneyRecordStore::Outcome;
        // remove re-reads the state under the record's lock. Confirmed or Referenced here mean the
        // record changed after the list was loaded. Missing and Saved need no message, because the
        // reload shows the result.
        switch (MoneyRecordStore::remove(dm_.db(), kind_, code)) {
        case Outcome::Confirmed: ShowWarning(kind_.deleteConfirmed); break;
        case Outcome::Referenced: ShowWarning(kind_.deleteReferenced); break;
        default: break;
        }
    } catch (const fb::Error& e) {
        // Any database error, from the reference check or from the delete, gets the delete-failure
        // prefix, and the list still reloads.
        ShowError(QStringLiteral("删除失败。错误信息：") + e.message());
    }
    RefreshRecord(QString());
}

void TfrmMoneyRecordList::ConfirRecord()
{
    post(true);
}

void TfrmMoneyRecordList::CancelRecord()
{
    post(false);
}

// Shared by 审核 (confirm true) and 去审 (confirm false). If the loaded ISSH already matches the
// wanted state, AlreadyInState is shown without touching the database. The posting re-reads the
// row under a lock, so it can still answer AlreadyInState when another user posted first. No saved
// fingerprint is passed from here, so a record changed elsewhere is posted as it now stands.
void TfrmMoneyRecordList::post(bool confirm)
{
    const QString code = currentCode();
    if (code.isEmpty()) {
        ShowInfo(kind_.noRowToPost);
        return;
    }
    if (currentConfirmed() == confirm) {
        ShowWarning(MoneyRecordPosting::outcomeText(MoneyRecordPosting::Outcome::AlreadyInState, confirm));
        return;
    }
    const QString failed = confirm ? QStringLiteral("单据审核失败。") : QStringLiteral("单据去审核失败。");
    using MoneyRecordPosting::Outcome;
    try {
        const Outcome outcome =
            confirm ? MoneyRecordPosting::confirm(dm_.db(), kind_.postingTable(), code, appContext().op.name)
                    : MoneyRecordPosting::cancel(dm_.db(), kind_.postingTable(), code, appContext().op.name);
        const QString text = MoneyRecordPosting::outcomeText(outcome, confirm);
        // Success is shown as information, state conflicts as warnings, and a missing record,
        // account or partner as an error. Changed arises only with a saved fingerprint, which this
        // list never passes.
        switch (outcome) {
        case Outcome::Done:
            ShowInfo(confirm ? QStringLiteral("单据审核成功。") : QStringLiteral("单据去审核成功。"));
            break;
        case Outcome::AlreadyInState:
        case Outcome::Changed: ShowWarning(text); break;
        case Outcome::Missing:
        case Outcome::AccountMissing:
        case Outcome::PartnerMissing: ShowError(text); break;
        }
    } catch (const fb::Error& e) {
        ShowError(failed + e.message());
    }
    RefreshRecord(QString());
}
