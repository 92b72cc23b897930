#include "bills/Unit_SXCHBill.h"

#include "bills/BillScreens.h"
#include "bills/TradeBillPosting.h"
#include "common/Common.h"
#include "common/UiHost.h"
#include "data/AppContext.h"
#include "data/DataSet.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "data/fb/Transaction.h"
#include "framework/FormWidgets.h"
#include "framework/ScreenRegistry.h"
#include "framework/Unit_QueryPrice.h"
#include "framework/Unit_SelectCustom.h"
#include "framework/Unit_SelectDBill.h"
#include "framework/Unit_SelectSp.h"
#include "masterdata/NamedListKinds.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

using namespace BillLines;

const QString kKind = QStringLiteral("XS");
const QString kChooseCustomer = QStringLiteral("请选择客户。");
const QString kIncomplete = QStringLiteral("表格中的商品资料填写不完整。如：数量、单价等商品信息");

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QComboBox* listCombo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    return c;
}

// Money fields take digits, the point and a sign only.
void numbersOnly(QLineEdit* edit)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), edit));
}

QString captionFilter(const QString& table, const QString& field, const QString& flag = QString())
{
    QString filter = QStringLiteral("FTABLENAME='%1' AND FFIELDNAME='%2'").arg(table, field);
    if (!flag.isEmpty())
        filter += QStringLiteral(" AND FLAG='%1'").arg(flag);
    return filter;
}

// Empty is 0; any other text must be a number.
Decimal amountOf(const QLineEdit* edit)
{
    const QString t = edit->text().trimmed();
    return t.isEmpty() ? Decimal() : Decimal::parse(t);
}

} // namespace

TfrmSXCHBill::TfrmSXCHBill(Tdm& dm, QWidget* parent)
    : TfrmBaseBillForm(dm, QStringLiteral("frmSXCHBill"), kKind, parent)
{
    lblTitle->setText(QStringLiteral("销售送货单"));
    setWindowTitle(QStringLiteral("销售送货单"));

    edtCustom = lineEdit(this, "edtCustom");
    edtCustom->setReadOnly(true);
    btnCustom = makeButton(QStringLiteral("..."), "btnCustom", this);
    btnCustom->setAccessibleName(QStringLiteral("选择客户"));
    btnCustom->setMaximumWidth(30);
    auto* custom = new QWidget(this);
    auto* customRow = new QHBoxLayout(custom);
    customRow->setContentsMargins(0, 0, 0, 0);
    customRow->setSpacing(0);
    customRow->addWidget(edtCustom, 1);
    customRow->addWidget(btnCustom);
    edtAddr = lineEdit(this, "edtAddr");
    edtPhone = lineEdit(this, "edtPhone");
    edtMan = lineEdit(this, "edtMan");
    cbbCK = makeWarehouseCombo("cbbCK");
    cbbMoneyType = listCombo(this, "cbbMoneyType");
    cbbShType = listCombo(this, "cbbShType");
    cbbCarNo = listCombo(this, "cbbCarNo");
    edtDBillCode = lineEdit(this, "edtDBillCode");
    edtFpCode = lineEdit(this, "edtFpCode");
    edtWlMoney = lineEdit(this, "edtWlMoney");
    edtBillQty = lineEdit(this, "edtBillQty");
    edtBillMoney = lineEdit(this, "edtBillMoney");
    edtYhMoney = lineEdit(this, "edtYhMoney");
    edtYsMoney = lineEdit(this, "edtYsMoney");
    edtDiscount = lineEdit(this, "edtDiscount");
    for (QLineEdit* e : {edtBillQty, edtBillMoney, edtYsMoney})
        e->setReadOnly(true);
    for (QLineEdit* e : {edtWlMoney, edtYhMoney, edtDiscount})
        numbersOnly(e);
    edtDiscount->setPlaceholderText(QStringLiteral("（如：0.8即整单商品打8折）"));
    edtDiscount->setToolTip(edtDiscount->placeholderText());

    edtCustom->setAccessibleName(QStringLiteral("客户名称"));
    addHeaderField(QStringLiteral("客户名称"), custom, 1, 0, 2)->setBuddy(edtCustom);
    addHeaderField(QStringLiteral("联  系  人"), edtMan, 1, 2);
    addHeaderField(QStringLiteral("联系电话"), edtPhone, 1, 3);
    addHeaderField(QStringLiteral("联系地址"), edtAddr, 2, 0, 2);
    addHeaderField(QStringLiteral("发货仓库"), cbbCK, 2, 2);
    addHeaderField(QStringLiteral("结算方式"), cbbMoneyType, 2, 3);
    addHeaderField(QStringLiteral("送货方式"), cbbShType, 3, 0);
    addHeaderField(QStringLiteral("送货车号"), cbbCarNo, 3, 1);
    addHeaderField(QStringLiteral("订单号"), edtDBillCode, 3, 2);
    addHeaderField(QStringLiteral("发票号码"), edtFpCode, 3, 3);
    if (QLabel* emp = labelOf(edtEmp))
        emp->setText(QStringLiteral("经  手  人"));
    addFooterField(QStringLiteral("合计数量"), edtBillQty, 1, 0);
    addFooterField(QStringLiteral("合计金额"), edtBillMoney, 1, 1);
    addFooterField(QStringLiteral("优惠金额"), edtYhMoney, 1, 2);
    addFooterField(QStringLiteral("应收金额"), edtYsMoney, 1, 3);
    addFooterField(QStringLiteral("运输费用"), edtWlMoney, 2, 0);
    addFooterField(QStringLiteral("一键打折"), edtDiscount, 2, 1, 2);

    miFromPurchase = addMoreCommand(QStringLiteral("从采购进货单中选择"), "miFromPurchase");
    miFromStockIn = addMoreCommand(QStringLiteral("从其它入库单中选择"), "miFromStockIn");

    grid->setEditableColumns({ColCode, ColQty, ColPrice, ColDiscount, ColJkPrice, ColMoney, ColNote});
    grid->setNumericColumns({ColQty, ColPrice, ColDiscount, ColJkPrice, ColMoney});

    connect(btnCustom, &QPushButton::clicked, this, [this] { customClicked(); });
    connect(edtYhMoney, &QLineEdit::textEdited, this, [this] { rebateEdited(); });
    connect(edtDiscount, &QLineEdit::textEdited, this, [this] { discountAllEdited(); });
    connect(miFromPurchase, &QAction::triggered, this, [this] { takeLinesFrom(QStringLiteral("JH")); });
    connect(miFromStockIn, &QAction::triggered, this, [this] { takeLinesFrom(QStringLiteral("RK")); });

    loadNamedLists();
    InitGrid();
}

QLabel* TfrmSXCHBill::labelOf(QWidget* field) const
{
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == field)
            return l;
    return nullptr;
}

void TfrmSXCHBill::loadNamedLists()
{
    const std::pair<QComboBox*, int> lists[] = {{cbbMoneyType, NamedListKinds::kMoneyType},
                                                {cbbShType, NamedListKinds::kDeliveryType},
                                                {cbbCarNo, NamedListKinds::kCarNo}};
    try {
        fb::Transaction tr(dm_.db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        for (const auto& [combo, type] : lists) {
            for (const fb::Row& r :
                 fb::query(tr, QStringLiteral("SELECT TYPENAME FROM ZLTYPE WHERE \"TYPE\"=:t ORDER BY ID"),
                           {{QStringLiteral("t"), type}}))
                combo->addItem(r[0].toString().trimmed());
            combo->setCurrentIndex(-1);
        }
        tr.commit();
    } catch (const fb::Error&) {
        // the lists stay empty; a stored value still shows
    }
}

QString TfrmSXCHBill::warehouse() const
{
    return warehouseOf(cbbCK);
}

QString TfrmSXCHBill::customerCode() const
{
    return TextBefore(edtCustom->text(), QStringLiteral(")")).trimmed();
}

// ---------------------------------------------------------------- modes

void TfrmSXCHBill::AddRecord()
{
    setWindowTitle(QStringLiteral("新建销售送货单"));
    TfrmBaseBillForm::AddRecord();
    ClearBill();
    showModally();
}

void TfrmSXCHBill::EditRecord(const QString& ABillCode)
{
    setWindowTitle(QStringLiteral("编辑销售送货单"));
    TfrmBaseBillForm::EditRecord(ABillCode);
    if (!loadBill(ABillCode, false))
        return;
    showModally();
}

void TfrmSXCHBill::ViewRecord(const QString& ABillCode)
{
    setWindowTitle(QStringLiteral("查看销售送货单"));
    TfrmBaseBillForm::ViewRecord(ABillCode);
    if (!loadBill(ABillCode, false))
        return;
    showModally();
}

void TfrmSXCHBill::CopyRecord(const QString& ABillCode)
{
    setWindowTitle(QStringLiteral("新建销售送货单"));
    TfrmBaseBillForm::AddRecord();
    ClearBill();
    if (!loadBill(ABillCode, true))
        return;
    showModally();
}

bool TfrmSXCHBill::loadBill(const QString& billCode, bool asCopy)
{
    // A database error goes to the list that opened the screen.
    const auto bill = TradeBillStore::load(dm_.db(), billCode.trimmed());
    if (!bill)
        return false;
    const TradeBillStore::Header& h = bill->header;
    const Formats f = formats();
    if (!asCopy) {
        edtBillCode->setText(h.billCode);
        dtpDate->setDate(h.date);
        edtMyBillCode->setText(h.myBillCode);
        setStamp(bill->confirmed && FOpt == TOpType::otView);
    }
    edtCustom->setText(h.cusCode.isEmpty() && h.cusName.isEmpty() ? QString()
                                                                  : h.cusCode + QStringLiteral(")") + h.cusName);
    edtAddr->setText(h.cusAddr);
    edtPhone->setText(h.cusPhone);
    edtMan->setText(h.cusMan);
    edtEmp->setText(h.billMan);
    setComboText(cbbCK, h.ckName);
    setComboText(cbbMoneyType, h.moneyType);
    setComboText(cbbShType, h.shType);
    setComboText(cbbCarNo, h.carNo);
    edtDBillCode->setText(h.dBillCode);
    edtFpCode->setText(h.fpCode);
    edtNote->setText(h.billNote);
    edtWlMoney->setText(showKeeping(h.wlMoney, f.money));
    edtBillQty->setText(showKeeping(h.billQty, f.qty));
    edtBillMoney->setText(showKeeping(h.billMoney, f.money));
    edtYhMoney->setText(showKeeping(h.yhMoney, f.money));
    edtYsMoney->setText(showKeeping(h.ysMoney, f.money));
    resetLines();
    loadTradeLines(cells(), bill->lines, f);
    return true;
}

// ---------------------------------------------------------------- the seven operations

void TfrmSXCHBill::InitGrid()
{
    static const std::pair<const char*, const char*> goods[] = {
        {"SPCODE", "商品编码"}, {"SPNAME", "商品名称"}, {"SPKG", "规格型号"}, {"SPDW", "单位"},
        {"SPSN", "条形码"},     {"SPPINPAI", "品牌"},   {"SPCOLOR", "颜色"}};
    QStringList titles = {QStringLiteral("序号")};
    for (const auto& [field, caption] : goods)
        titles << dm_.GetFieldInfoOnlyOne(QString::fromUtf8(caption),
                                          captionFilter(QStringLiteral("ZLSPINFO"), QString::fromLatin1(field)))
                      .trimmed();
    titles << trailingTitles(Family::Trade15);
    grid->setHorizontalHeaderLabels(titles);
    grid->setColumnWidth(ColNo, 40);
    grid->setColumnWidth(ColName, 160);
    grid->setColumnHidden(ColCost, true);
}

bool TfrmSXCHBill::ClearBill()
{
    TfrmBaseBillForm::ClearBill();
    try {
        const Formats f = formats();
        dtpDate->setDate(dm_.today());
        for (QLineEdit* e : {edtBillCode, edtMyBillCode, edtCustom, edtAddr, edtPhone, edtMan, edtDBillCode, edtFpCode,
                             edtNote, edtDiscount, edtSN})
            e->clear();
        for (QComboBox* c : {cbbMoneyType, cbbShType, cbbCarNo})
            c->setCurrentIndex(-1);
        const SysSettings& s = appContext().settings;
        edtEmp->setText(s.defaultEmp.trimmed());
        setComboText(cbbCK, s.defaultCK);
        const QString zero = Decimal().format(f.money);
        for (QLineEdit* e : {edtWlMoney, edtBillMoney, edtYhMoney, edtYsMoney})
            e->setText(zero);
        edtBillQty->setText(Decimal().format(f.qty));
        resetLines();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TfrmSXCHBill::CheckBill()
{
    if (edtEmp->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请选择经手人。"));
        empClicked();
        return false;
    }
    if (edtCustom->text().trimmed().isEmpty()) {
        ShowWarning(kChooseCustomer);
        customClicked();
        return false;
    }
    if (warehouse().isEmpty()) {
        ShowWarning(QStringLiteral("请选择仓库"));
        cbbCK->showPopup();
        return false;
    }
    for (const auto& [edit, caption] :
         {std::pair{edtWlMoney, QStringLiteral("运输费用")}, std::pair{edtYhMoney, QStringLiteral("优惠金额")}}) {
        if (edit->text().trimmed().isEmpty()) {
            edit->setText(QStringLiteral("0"));
        } else if (!parseNumber(edit->text())) {
            ShowWarning(caption + notANumberText(edit->text()));
            edit->setFocus();
            return false;
        }
    }
    showDue();
    if (!tradeLinesComplete(cells())) {
        ShowWarning(kIncomplete);
        return false;
    }
    if (appContext().settings.iStockTip == 1) {
        try {
            for (int row = 0; row < grid->rowCount(); ++row) {
                const QString code = grid->cellText(row, ColCode).trimmed();
                const QString qty = grid->cellText(row, ColQty).trimmed();
                if (code.isEmpty() || qty.isEmpty())
                    continue;
                // Each line on its own: two lines of one goods item are not added up.
                if (dm_.CheckStock(code, warehouse(), numberOr0(qty))
                    && !AskYesNo(QStringLiteral("商品【") + code
                                 + QStringLiteral("】的当前出库数量大于该商品的库存数量，是否继续保存该单据？")))
                    return false;
            }
        } catch (const fb::Error& e) {
            ShowWarning(QStringLiteral("提示：") + e.message());
            return false;
        }
    }
    return true;
}

TradeBillStore::Header TfrmSXCHBill::headerFromScreen(const QString& billCode) const
{
    TradeBillStore::Header h;
    h.billCode = billCode;
    h.billType = kKind;
    h.date = dtpDate->date();
    h.myBillCode = edtMyBillCode->text().trimmed();
    h.cusCode = customerCode();
    h.cusName = TextAfter(edtCustom->text(), QStringLiteral(")")).trimmed();
    h.cusAddr = edtAddr->text().trimmed();
    h.cusPhone = edtPhone->text().trimmed();
    h.cusMan = edtMan->text().trimmed();
    h.billMan = edtEmp->text().trimmed();
    h.ckName = warehouse();
    h.moneyType = cbbMoneyType->currentText().trimmed();
    h.shType = cbbShType->currentText().trimmed();
    h.carNo = cbbCarNo->currentText().trimmed();
    h.dBillCode = edtDBillCode->text().trimmed();
    h.fpCode = edtFpCode->text().trimmed();
    h.billNote = edtNote->text().trimmed();
    h.wlMoney = amountOf(edtWlMoney);
    h.billQty = amountOf(edtBillQty);
    h.billMoney = amountOf(edtBillMoney);
    h.yhMoney = amountOf(edtYhMoney);
    h.ysMoney = amountOf(edtYsMoney);
    return h;
}

bool TfrmSXCHBill::SaveNewBill()
{
    const QString before = edtBillCode->text();
    try {
        const QString code =
            dm_.GetBillCode(QStringLiteral("BUSBILL"), QStringLiteral("BillCode"), QStringLiteral("XS."));
        edtBillCode->setText(code);
        const auto header = headerFromScreen(code);
        const auto lines = tradeLinesToSave(cells());
        if (TradeBillStore::insertNew(dm_.db(), header, lines, appContext().op.name, NowText())
            == TradeBillStore::Outcome::Saved)
            return true;
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("提示：") + e.message());
    } catch (const DecimalError& e) {
        ShowWarning(QStringLiteral("提示：") + e.message());
    }
    // The number was not used; the next try takes a fresh one.
    edtBillCode->setText(before);
    return false;
}

bool TfrmSXCHBill::SaveEditBill()
{
    try {
        const auto header = headerFromScreen(edtBillCode->text().trimmed());
        const auto lines = tradeLinesToSave(cells());
        switch (TradeBillStore::replace(dm_.db(), header, lines, appContext().op.name, NowText())) {
        case TradeBillStore::Outcome::Saved: return true;
        case TradeBillStore::Outcome::Confirmed:
            ShowWarning(QStringLiteral("已审核的单据不能修改，请点击去审后再修改。"));
            return false;
        case TradeBillStore::Outcome::Missing:
            ShowWarning(QStringLiteral("单据不存在，原因：没保存或已被删除。"));
            return false;
        case TradeBillStore::Outcome::NotSaved: return false;
        }
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("提示：") + e.message());
    } catch (const DecimalError& e) {
        ShowWarning(QStringLiteral("提示：") + e.message());
    }
    return false;
}

bool TfrmSXCHBill::ConfirmBill()
{
    const QString code = edtBillCode->text().trimmed();
    const QString noLines = QStringLiteral("单据明细信息保存失败，不能审核，请在单据列表界面删除本单据后重新录入");
    std::vector<StockPosting::Line> lines;
    try {
        if (!dm_.HaveValue(QStringLiteral("BUSBILL_2"), QStringLiteral("BILLCODE"), code)) {
            ShowWarning(noLines);
            return false;
        }
        lines = tradeLinesToPost(cells());
    } catch (const fb::Error& e) {
        ShowWarning(QStringLiteral("处理失败：") + e.message());
        return false;
    } catch (const DecimalError& e) {
        ShowWarning(QStringLiteral("处理失败：") + e.message());
        return false;
    }
    TradeBillPosting::Outcome outcome;
    try {
        outcome = TradeBillPosting::confirm(dm_.db(), code, appContext().op.name, TradeBillPosting::Source::EntryScreen,
                                            &lines);
    } catch (const StockPosting::CountMismatch& e) {
        ShowError(e.step == StockPosting::CountMismatch::Step::Insert ? QStringLiteral("插入审核失败")
                                                                      : QStringLiteral("更新审核失败"));
        return false;
    } catch (const DecimalError& e) {
        ShowWarning(QStringLiteral("处理失败：") + e.message());
        return false;
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("单据审核失败。") + e.message());
        return false;
    }
    switch (outcome) {
    case TradeBillPosting::Outcome::Done: break;
    case TradeBillPosting::Outcome::AlreadyInState:
        ShowWarning(QStringLiteral("单据已经处于审核状态，不需执行此操作。"));
        return false;
    case TradeBillPosting::Outcome::NoLines:
    case TradeBillPosting::Outcome::Settled: ShowWarning(noLines); return false;
    }
    // The stamp only once the bill really is confirmed.
    TfrmBaseBillForm::ConfirmBill();
    btnConfir->setEnabled(false);
    btnSave->setEnabled(false);
    ShowInfo(QStringLiteral("审核成功"));
    return true;
}

void TfrmSXCHBill::PrintBill()
{
    const ScreenRegistry::PrintBill& print = ScreenRegistry::printBill();
    if (!print)
        return;
    const QString code = edtBillCode->text().trimmed();
    try {
        if (code.isEmpty() || !dm_.HaveValue(QStringLiteral("BUSBILL"), QStringLiteral("BILLCODE"), code)) {
            ShowError(QStringLiteral("单据不存在，原因：没保存或已被删除。"));
            return;
        }
        print(dm_, this, kKind, code);
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("打印出错，错误信息：") + e.message());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("打印出错，错误信息：") + QString::fromUtf8(e.what()));
    }
}

void TfrmSXCHBill::ApplyListCaptions()
{
    const std::pair<const char*, QWidget*> header[] = {
        {"BILLCODE", edtBillCode},   {"MYBILLCODE", edtMyBillCode}, {"DDATE", dtpDate},
        {"CUSNAME", edtCustom},      {"CUSADDR", edtAddr},          {"CUSMAN", edtMan},
        {"CUSPHONE", edtPhone},      {"BILLMAN", edtEmp},           {"SHTYPE", cbbShType},
        {"MONEYTYPE", cbbMoneyType}, {"DBILLCODE", edtDBillCode},   {"CARNO", cbbCarNo},
        {"CKNAME", cbbCK},           {"FPCODE", edtFpCode},         {"WLMONEY", edtWlMoney},
        {"BILLNOTE", edtNote},       {"BILLMONEY", edtBillMoney},   {"BILLQTY", edtBillQty},
        {"YHMONEY", edtYhMoney},     {"YSMONEY", edtYsMoney}};
    for (const auto& [field, widget] : header) {
        const QString caption =
            dm_.captions()
                .first(captionFilter(QStringLiteral("BUSBILL"), QString::fromLatin1(field), QStringLiteral("SXCH")))
                .value_or(QString())
                .trimmed();
        if (QLabel* label = labelOf(widget); label && !caption.isEmpty())
            label->setText(caption);
    }
    static const char* const lines[] = {"SPCODE", "SPNAME",  "SPKG", "SPDW",    "SPSN",    "SPPINPAI", "SPCOLOR",
                                        "SPQTY",  "SPPRICE", "JK",   "JKPRICE", "SPMONEY", "SPNOTE"};
    for (int i = 0; i < 13; ++i) {
        const QString caption = dm_.captions()
                                    .first(captionFilter(QStringLiteral("ZLSPINFO"), QString::fromLatin1(lines[i])))
                                    .value_or(QString())
                                    .trimmed();
        if (!caption.isEmpty())
            grid->setHorizontalHeaderItem(i + 1, new QTableWidgetItem(caption));
    }
}

// ---------------------------------------------------------------- lines and totals

void TfrmSXCHBill::recomputeLines(std::optional<int> typedAmountRow)
{
    if (FOpt == TOpType::otView)
        return;
    recomputeTrade(cells(), formats(), typedAmountRow);
    try {
        showTotals(totalsTrade(cells()));
    } catch (const DecimalError&) {
        // too large to add up: no totals, and the save stops at them
        for (QLineEdit* e : {edtBillQty, edtBillMoney, edtYsMoney})
            e->clear();
    }
}

void TfrmSXCHBill::showTotals(const Totals& totals)
{
    const Formats f = formats();
    edtBillQty->setText(showKeeping(totals.qty, f.qty));
    edtBillMoney->setText(showKeeping(totals.money, f.money));
    showDue();
}

void TfrmSXCHBill::showDue()
{
    try {
        const Decimal due = numberOr0(edtBillMoney->text()) - numberOr0(edtYhMoney->text());
        edtYsMoney->setText(showKeeping(due, formats().money));
    } catch (const DecimalError&) {
        edtYsMoney->clear();
    }
}

void TfrmSXCHBill::rebateEdited()
{
    showDue();
}

void TfrmSXCHBill::discountAllEdited()
{
    const QString t = edtDiscount->text().trimmed();
    // Half-typed text ("0.", "-") waits for the next key.
    if (!parseNumber(t))
        return;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (lineExists(cells(), row))
            grid->setCellText(row, ColDiscount, t);
    recomputeLines(std::nullopt);
}

// ---------------------------------------------------------------- goods, customers, prices

bool TfrmSXCHBill::requireWarehouse()
{
    if (!warehouse().isEmpty())
        return true;
    ShowInfo(QStringLiteral("请选择仓库。"));
    cbbCK->showPopup();
    return false;
}

bool TfrmSXCHBill::requireCustomer(bool asWarning)
{
    if (!edtCustom->text().trimmed().isEmpty())
        return true;
    if (asWarning)
        ShowWarning(kChooseCustomer);
    else
        ShowInfo(kChooseCustomer);
    edtCustom->setFocus();
    return false;
}

void TfrmSXCHBill::customClicked()
{
    TfrmSelectCustom picker(dm_, this);
    if (!picker.ShowMe())
        return;
    if (const auto c = picker.chosen()) {
        edtCustom->setText(c->codeAndName());
        edtAddr->setText(c->cusAddr);
        edtPhone->setText(c->cusPhone);
        edtMan->setText(c->cusMan);
    }
}

void TfrmSXCHBill::goodsButtonClicked()
{
    if (!requireWarehouse() || !requireCustomer(false))
        return;
    pickGoods(grid->currentRow(), QString());
}

void TfrmSXCHBill::codeEntered(int row, const QString& text)
{
    if (!requireWarehouse())
        return;
    pickGoods(row, text);
}

void TfrmSXCHBill::pickGoods(int row, const QString& key)
{
    TfrmSelectSp picker(dm_, this);
    picker.FCKName = warehouse();
    if (!key.isEmpty()) {
        picker.bIsSnScan = true;
        DataSet& found = picker.dataSet();
        found.setSql(goodsQuery()
                     + QStringLiteral(" WHERE (a.SPSTATE=TRUE) and (a.IMCode LIKE :k OR a.SpName LIKE :k OR a.SPSN "
                                      "LIKE :k OR a.SPPINPAI LIKE :k OR a.SPNOTE LIKE :k OR a.SpKg LIKE :k OR "
                                      "a.SpCode LIKE :k)"));
        found.setParams({{QStringLiteral("ck"), warehouse()},
                         {QStringLiteral("k"), QStringLiteral("%") + key.trimmed() + QStringLiteral("%")}});
        try {
            found.open(dm_.db());
        } catch (const fb::Error& e) {
            ShowError(e.message());
            return;
        }
    }
    if (!picker.ShowSpInfo(kKind))
        return;
    std::vector<Goods> goods;
    for (int r : picker.selectedRows())
        goods.push_back(Goods::fromRow(picker.dataSet().row(r)));
    // A typed search key is no line of its own.
    if (row >= 0 && !key.isEmpty() && grid->cellText(row, ColName).trimmed().isEmpty())
        grid->setCellText(row, ColCode, QString());
    FillSpToGrid(goods, kKind, warehouse());
    grid->setCurrentCell(std::max(grid->currentRow(), 0), ColQty);
    grid->setFocus();
    recomputeLines(std::nullopt);
}

void TfrmSXCHBill::barcodeEntered()
{
    if (!requireWarehouse() || !requireCustomer(false))
        return;
    const QString code = edtSN->text().trimmed();
    if (code.isEmpty())
        return;
    FillSpToGrid_SN(code, kKind, warehouse());
    recomputeLines(std::nullopt);
    edtSN->setFocus();
    edtSN->selectAll();
}

void TfrmSXCHBill::priceButtonClicked()
{
    if (edtCustom->text().trimmed().isEmpty()) {
        ShowInfo(kChooseCustomer);
        return;
    }
    const int row = grid->currentRow();
    const QString goods = row >= 0 ? grid->cellText(row, ColCode).trimmed() : QString();
    if (goods.isEmpty()) {
        ShowInfo(QStringLiteral("请选择该行的商品信息。"));
        return;
    }
    try {
        TfrmQueryPrice picker(dm_, this);
        const QString kind = QuotedStr(kKind);
        const QString code = QuotedStr(goods);
        const QString customer = QuotedStr(customerCode());
        DataSet& prices = picker.fdQueryPrice();
        prices.setSql(QStringLiteral("SELECT a.BillCode, a.dDate, a.BILLMAN, b.SpPrice from BUSBILL a, BUSBILL_2 b "
                                     "WHERE a.BillType=")
                      + kind + QStringLiteral(" AND a.billcode=b.billcode  and b.SpCode=") + code
                      + QStringLiteral(" and a.CUSCODE=") + customer
                      + QStringLiteral(" and a.dDate BETWEEN :dt1 and :dt2"));
        const QDate today = dm_.today();
        prices.setParams({{QStringLiteral("dt1"), QDate(today.year(), today.month(), 1)},
                          {QStringLiteral("dt2"), LastDayOfMonth(today)}});
        prices.open(dm_.db());
        picker.sWhere = QStringLiteral(" WHERE a.BillType=") + kind
                        + QStringLiteral(" AND a.BillCode=b.BillCode and b.SpCode=") + code
                        + QStringLiteral(" and a.CUSCODE=") + customer;
        const auto price = parseNumber(picker.ShowMe());
        if (!price)
            return;
        grid->setCellText(row, ColPrice, showKeeping(*price, formats().price));
        recomputeLines(std::nullopt);
    } catch (const fb::Error& e) {
        ShowInfo(QStringLiteral("查询近期价格失败：") + e.message());
    }
}

void TfrmSXCHBill::takeLinesFrom(const QString& kind)
{
    TfrmSelectDBill picker(dm_, this);
    picker.FstrBillType = kind;
    if (!picker.ShowMe())
        return;
    const bool stockIn = kind == u"RK";
    std::vector<TradeLine> lines;
    for (const PickedLine& p : picker.chosenLines()) {
        TradeLine l;
        l.code = p.spCode;
        l.name = p.spName;
        l.spec = p.spKg;
        l.unit = p.spDw;
        l.barcode = p.spSn;
        l.brand = p.spPinPai;
        l.colour = p.spColor;
        l.qty = p.spQty;
        l.price = p.spPrice;
        l.discount = stockIn ? Decimal::fromInt(1) : p.jk.value_or(Decimal::fromInt(1));
        l.jkPrice = stockIn ? p.spPrice : p.jkPrice.value_or(p.spPrice);
        l.money = p.spMoney;
        l.note = p.spNote;
        l.cost = stockIn ? p.spPrice : p.spInPrice;
        lines.push_back(l);
    }
    if (lines.size() > static_cast<size_t>(grid->rowCount()))
        ShowWarning(truncatedText());
    loadTradeLines(cells(), lines, formats(), false);
    recomputeLines(std::nullopt);
}
