/*
 * Registers the money screens when registerMoneyScreens runs. The receipt and payment kinds each
 * get an entry screen, whose add, edit and view callbacks build a TfrmSettlementBillForm for the
 * kind and run one mode. They also get a list screen whose backend, built by listBackend, supplies
 * the grid columns, a BILLTYPE filter, deletion through SettlementStore, and confirming or
 * cancelling through SettlementPosting. The other menu items open the money record lists, the
 * partner statements and the bank detail screen. No callback here opens the database itself; each
 * one works on the Tdm it is handed when its screen is opened.
 */
#include "money/MoneyScreens.h"

#include "bills/BillScreens.h"
#include "bills/Unit_BillList.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/ScreenRegistry.h"
#include "money/BankDetail.h"
#include "money/MoneyRecordList.h"
#include "money/PartnerStatement.h"
#include "money/SettlementBillForm.h"
#include "money/SettlementPosting.h"
#include "money/SettlementStore.h"

namespace {

// Each callback captures the kind text by value, so the three lambdas stay usable after this
// function returns; the form is a local object and lives only for the one call.
void registerEntry(const QString& kind)
{
    BillScreens::EntryScreen entry;
    entry.add = [kind](Tdm& dm, QWidget* parent) {
        TfrmSettlementBillForm screen(dm, kind, parent);
        screen.AddRecord();
    };
    entry.edit = [kind](Tdm& dm, QWidget* parent, const QString& billCode) {
        TfrmSettlementBillForm screen(dm, kind, parent);
        screen.EditRecord(billCode);
    };
    entry.view = [kind](Tdm& dm, QWidget* parent, const QString& billCode) {
        TfrmSettlementBillForm screen(dm, kind, parent);
        screen.ViewRecord(billCode);
    };
    // The entry is moved into the bill screen registry under the kind text, the same text the two
    // list screens below pass to TfrmBillList.
    BillScreens::registerEntry(kind, std::move(entry));
}

// The list's side of receipts and payments.
TfrmBillList::Backend listBackend(const Settlements::Kind& kind)
{
    TfrmBillList::Backend b;
    // A positive account sign marks receipts; the flag picks the customer or supplier wording, and
    // the receipt or payment wording, in both column sets.
    const bool receipt = kind.accountSign > 0;
    b.columns = [receipt] {
        return std::vector<GridColumn>{
            {QStringLiteral("BILLCODE"), QStringLiteral("单据编号"), 150},
            {QStringLiteral("DDATE"), QStringLiteral("单据日期"), 90},
            {QStringLiteral("CUSNAME"), receipt ? QStringLiteral("客户名称") : QStringLiteral("供应商名称"), 160},
            {QStringLiteral("BANKNAME"), QStringLiteral("帐户名称"), 100},
            {QStringLiteral("BILLMONEY"), receipt ? QStringLiteral("收款金额") : QStringLiteral("付款金额"), 90, true,
             GridFormat::Money, true},
            {QStringLiteral("YSYF"), receipt ? QStringLiteral("预收款结算") : QStringLiteral("预付款结算"), 70},
            {QStringLiteral("BILLMAN"), QStringLiteral("经手人"), 70},
            {QStringLiteral("ISSH"), QStringLiteral("审核"), 50},
            {QStringLiteral("SHMAN"), QStringLiteral("审核人"), 70},
            {QStringLiteral("MYBILLCODE"), QStringLiteral("自定义单号"), 90},
            {QStringLiteral("BILLNOTE"), QStringLiteral("摘要说明"), 160},
            {QStringLiteral("OPERMAN"), QStringLiteral("操作员"), 70}};
    };
    // Columns of the detail grid that shows a selected bill's settled documents.
    b.lineColumns = [receipt] {
        return std::vector<GridColumn>{{QStringLiteral("BUSBILLCODE"), QStringLiteral("业务单号"), 150},
                                       {QStringLiteral("BILLTYPE"), QStringLiteral("单据类型"), 90},
                                       {QStringLiteral("GETEDMONEY"),
                                        receipt ? QStringLiteral("本次收款") : QStringLiteral("本次付款"), 90, true,
                                        GridFormat::Money, true},
                                       {QStringLiteral("GETNOTE"), QStringLiteral("备注说明"), 160}};
    };
    // The bill type is copied out, so the condition lambda holds a plain int rather than the kind.
    const int billType = kind.billType;
    // The text is appended to the list's WHERE clause and starts with AND, so the clause must
    // already hold a condition before it.
    b.condition = [billType](QString& where, fb::Params& params) {
        where += QStringLiteral(" AND BILLTYPE=:kind");
        params.emplace_back(QStringLiteral("kind"), billType);
    };
    // The store's outcome goes back to the list unchanged.
    b.remove = [](Tdm& dm, const QString& code) { return SettlementStore::remove(dm.db(), code); };
    // Confirms or cancels one bill under the current operator's name and reports the outcome in a
    // message box. A database error is shown with a prefix naming the action that failed, and the
    // result is then not read.
    b.post = [&kind](Tdm& dm, bool confirm, const QString& code) {
        SettlementPosting::Result result;
        try {
            result = confirm ? SettlementPosting::confirm(dm.db(), code, appContext().op.name)
                             : SettlementPosting::cancel(dm.db(), code, appContext().op.name);
        } catch (const fb::Error& e) {
            ShowError((confirm ? QStringLiteral("单据审核失败。") : QStringLiteral("单据去审核失败。")) + e.message());
            return;
        }
        switch (result.outcome) {
        case SettlementPosting::Outcome::Done:
            ShowInfo(confirm ? QStringLiteral("审核成功") : QStringLiteral("去审核成功"));
            return;
        case SettlementPosting::Outcome::AlreadyInState:
            // Another workstation changed it since the list was loaded.
            ShowWarning(confirm ? QStringLiteral("单据已经处于审核状态，不需执行此操作。")
                                : QStringLiteral("单据已经处于去审核状态，不需执行此操作。"));
            return;
        // Every other outcome is a refusal, worded by SettlementPosting for this settlement kind.
        default: ShowWarning(SettlementPosting::refusalText(kind, result)); return;
        }
    };
    return b;
}

} // namespace

void registerMoneyScreens()
{
    registerEntry(QStringLiteral("SK"));
    registerEntry(QStringLiteral("FK"));
    // One list screen per money record kind, keyed by that kind's menu item; the lambda keeps a
    // reference to the kind held by all().
    for (const MoneyRecordKinds::Kind& k : MoneyRecordKinds::all())
        ScreenRegistry::registerScreen(
            k.menuItem, [&k](Tdm& dm, QWidget* parent) { return new TfrmMoneyRecordList(dm, k, parent); });
    // Receivables and payables share one screen class and are told apart only by the captured kind
    // pointer.
    for (const Statements::Kind* k : {&Statements::receivables(), &Statements::payables()})
        ScreenRegistry::registerScreen(
            k->menuItem, [k](Tdm& dm, QWidget* parent) { return new TfrmPartnerStatement(dm, *k, parent); });
    ScreenRegistry::registerScreen(QStringLiteral("mmBankDetail"),
                                   [](Tdm& dm, QWidget* parent) { return new TfrmBankDetail(dm, parent); });
    // The receipt list pairs kind code SK with the receipt settlement kind, and the payment list
    // pairs FK with payments, the same codes registered as entry kinds above.
    ScreenRegistry::registerScreen(QStringLiteral("mmSXSK"), [](Tdm& dm, QWidget* parent) {
        return new TfrmBillList(dm, QStringLiteral("SK"), parent, listBackend(Settlements::receipts()));
    });
    ScreenRegistry::registerScreen(QStringLiteral("mmJHFK"), [](Tdm& dm, QWidget* parent) {
        return new TfrmBillList(dm, QStringLiteral("FK"), parent, listBackend(Settlements::payments()));
    });
}
