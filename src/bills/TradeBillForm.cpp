#include "bills/TradeBillForm.h"

#include "common/BillQueries.h"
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
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

using namespace BillLines;

const QString kIncomplete = QStringLiteral("表格中的商品资料填写不完整。如：数量、单价等商品信息");
const QString kTooLarge = QStringLiteral("单据的合计数量或金额超出了可以保存的范围，请检查表格中的数量、单价和金额。");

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

TfrmTradeBillForm::TfrmTradeBillForm(Tdm& dm, const BillKinds::Kind& kind, QWidget* parent)
    : TfrmBaseBillForm(dm, kind, parent)
{
    lblTitle->setText(kind.title);
    setWindowTitle(kind.title);

    edtCustom = lineEdit(this, "edtCustom");
    edtCustom->setReadOnly(true);
    btnCustom = makeButton(QStringLiteral("..."), "btnCustom", this);
    btnCustom->setAccessibleName(QStringLiteral("选择") + kind.party);
    btnCustom->setMaximumWidth(30);
    QWidget* custom = withPicker(edtCustom, btnCustom);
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

    edtCustom->setAccessibleName(kind.partnerLabel);
    addHeaderField(kind.partnerLabel, custom, 1, 0, 2)->setBuddy(edtCustom);
    addHeaderField(QStringLiteral("联  系  人"), edtMan, 1, 2);
    addHeaderField(QStringLiteral("联系电话"), edtPhone, 1, 3);
    addHeaderField(QStringLiteral("联系地址"), edtAddr, 2, 0, 2);
    addHeaderField(kind.warehouseLabel, cbbCK, 2, 2);
    addHeaderField(QStringLiteral("结算方式"), cbbMoneyType, 2, 3);
    addHeaderField(QStringLiteral("送货方式"), cbbShType, 3, 0);
    addHeaderField(QStringLiteral("送货车号"), cbbCarNo, 3, 1);
    addHeaderField(kind.orderLabel, edtDBillCode, 3, 2);
    addHeaderField(QStringLiteral("发票号码"), edtFpCode, 3, 3);
    if (QLabel* emp = labelOf(edtEmp))
        emp->setText(QStringLiteral("经  手  人"));
    addFooterField(QStringLiteral("合计数量"), edtBillQty, 1, 0);
    addFooterField(QStringLiteral("合计金额"), edtBillMoney, 1, 1);
    if (kind.rebate) {
        addFooterField(QStringLiteral("优惠金额"), edtYhMoney, 1, 2);
        addFooterField(kind.dueLabel, edtYsMoney, 1, 3);
    } else {
        edtYhMoney->hide();
        edtYsMoney->hide();
    }
    addFooterField(QStringLiteral("运输费用"), edtWlMoney, 2, 0);
    if (kind.discountAll)
        addFooterField(QStringLiteral("一键打折"), edtDiscount, 2, 1, 2);
    else
        edtDiscount->hide();

    for (const BillKinds::Kind::LinesSource& source : kind.linesFrom) {
        QAction* command = addMoreCommand(source.menuText, "miLinesFrom");
        command->setObjectName(QStringLiteral("miFrom") + source.kind);
        linesFrom_.insert(source.kind, command);
        connect(command, &QAction::triggered, this, [this, k = source.kind] { takeLinesFrom(k); });
    }

    const auto c = LineColumns::of(kind.layout);
    QSet<int> numeric = {c.qty, c.price, c.money};
    if (kind.layout == BillKinds::Layout::Trade15)
        numeric += QSet<int>{c.discount, c.jkPrice};
    grid->setNumericColumns(numeric);
    grid->setEditableColumns(numeric + QSet<int>{ColCode, c.note});

    connect(btnCustom, &QPushButton::clicked, this, [this] { customClicked(); });
    connect(edtYhMoney, &QLineEdit::textEdited, this, [this] { rebateEdited(); });
    connect(edtDiscount, &QLineEdit::textEdited, this, [this] { discountAllEdited(); });

    loadNamedLists();
    InitGrid();
}

QLabel* TfrmTradeBillForm::labelOf(QWidget* field) const
{
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == field)
            return l;
    return nullptr;
}

void TfrmTradeBillForm::loadNamedLists()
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

QString TfrmTradeBillForm::warehouse() const
{
    return warehouseOf(cbbCK);
}

QString TfrmTradeBillForm::partnerCode() const
{
    return TextBefore(edtCustom->text(), QStringLiteral(")")).trimmed();
}

// ---------------------------------------------------------------- modes

void TfrmTradeBillForm::AddRecord()
{
    setWindowTitle(kind().addCaption());
    TfrmBaseBillForm::AddRecord();
    ClearBill();
    showModally();
}

void TfrmTradeBillForm::EditRecord(const QString& ABillCode)
{
    setWindowTitle(kind().editCaption());
    TfrmBaseBillForm::EditRecord(ABillCode);
    if (!loadBill(ABillCode, false))
        return;
    showModally();
}

void TfrmTradeBillForm::ViewRecord(const QString& ABillCode)
{
    setWindowTitle(kind().viewCaption());
    TfrmBaseBillForm::ViewRecord(ABillCode);
    if (!loadBill(ABillCode, false))
        return;
    showModally();
}

void TfrmTradeBillForm::CopyRecord(const QString& ABillCode)
{
    setWindowTitle(kind().addCaption());
    TfrmBaseBillForm::AddRecord();
    ClearBill();
    if (!loadBill(ABillCode, true))
        return;
    showModally();
}

std::vector<TfrmTradeBillForm::TextBinding> TfrmTradeBillForm::textBindings() const
{
    using H = TradeBillStore::Header;
    return {{"MYBILLCODE", edtMyBillCode, &H::myBillCode},
            {"CUSADDR", edtAddr, &H::cusAddr},
            {"CUSMAN", edtMan, &H::cusMan},
            {"CUSPHONE", edtPhone, &H::cusPhone},
            {"BILLMAN", edtEmp, &H::billMan},
            {"SHTYPE", cbbShType, &H::shType},
            {"MONEYTYPE", cbbMoneyType, &H::moneyType},
            {"DBILLCODE", edtDBillCode, &H::dBillCode},
            {"CARNO", cbbCarNo, &H::carNo},
            {"CKNAME", cbbCK, &H::ckName},
            {"FPCODE", edtFpCode, &H::fpCode},
            {"BILLNOTE", edtNote, &H::billNote}};
}

std::vector<TfrmTradeBillForm::AmountBinding> TfrmTradeBillForm::amountBindings() const
{
    using H = TradeBillStore::Header;
    using F = BillLines::Formats;
    return {{"WLMONEY", edtWlMoney, &H::wlMoney, &F::money},
            {"BILLMONEY", edtBillMoney, &H::billMoney, &F::money},
            {"BILLQTY", edtBillQty, &H::billQty, &F::qty},
            {"YHMONEY", edtYhMoney, &H::yhMoney, &F::money},
            {"YSMONEY", edtYsMoney, &H::ysMoney, &F::money}};
}

namespace {

QString textOf(const QWidget* w)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text().trimmed();
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentIndex() < 0 ? QString() : combo->currentText().trimmed();
    return {};
}

} // namespace

bool TfrmTradeBillForm::loadBill(const QString& billCode, bool asCopy)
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
        setStamp(bill->confirmed && FOpt == TOpType::otView);
    }
    edtCustom->setText(h.cusCode.isEmpty() && h.cusName.isEmpty() ? QString()
                                                                  : h.cusCode + QStringLiteral(")") + h.cusName);
    for (const TextBinding& b : textBindings()) {
        if (asCopy && b.widget == edtMyBillCode)
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(b.widget))
            edit->setText(h.*b.value);
        else if (auto* combo = qobject_cast<QComboBox*>(b.widget))
            setComboText(combo, h.*b.value);
    }
    for (const AmountBinding& b : amountBindings())
        b.widget->setText(showKeeping(h.*b.value, f.*b.format));
    resetLines();
    loadLines(lines(), bill->lines, kind().layout);
    showLines();
    return true;
}

// ---------------------------------------------------------------- the seven operations

void TfrmTradeBillForm::InitGrid()
{
    static const std::pair<const char*, const char*> goods[] = {
        {"SPCODE", "商品编码"}, {"SPNAME", "商品名称"}, {"SPKG", "规格型号"}, {"SPDW", "单位"},
        {"SPSN", "条形码"},     {"SPPINPAI", "品牌"},   {"SPCOLOR", "颜色"}};
    QStringList titles = {QStringLiteral("序号")};
    for (const auto& [field, caption] : goods)
        titles << dm_.GetFieldInfoOnlyOne(QString::fromUtf8(caption),
                                          captionFilter(QStringLiteral("ZLSPINFO"), QString::fromLatin1(field)))
                      .trimmed();
    titles << trailingTitles(kind().layout);
    grid->lines()->setTitles(titles);
    grid->setColumnWidth(ColNo, 40);
    grid->setColumnWidth(ColName, 160);
    if (kind().layout == BillKinds::Layout::Trade15)
        grid->setColumnHidden(ColCost, true);
}

bool TfrmTradeBillForm::ClearBill()
{
    TfrmBaseBillForm::ClearBill();
    try {
        const Formats f = formats();
        dtpDate->setDate(dm_.today());
        edtBillCode->clear();
        edtCustom->clear();
        edtDiscount->clear();
        edtSN->clear();
        for (const TextBinding& b : textBindings()) {
            if (auto* edit = qobject_cast<QLineEdit*>(b.widget))
                edit->clear();
            else if (auto* combo = qobject_cast<QComboBox*>(b.widget))
                combo->setCurrentIndex(-1);
        }
        const SysSettings& s = appContext().settings;
        edtEmp->setText(s.defaultEmp.trimmed());
        setComboText(cbbCK, s.defaultCK);
        for (const AmountBinding& b : amountBindings())
            b.widget->setText(Decimal().format(f.*b.format));
        resetLines();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TfrmTradeBillForm::CheckBill()
{
    if (edtEmp->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请选择经手人。"));
        empClicked();
        return false;
    }
    if (edtCustom->text().trimmed().isEmpty()) {
        ShowWarning(kind().partnerMissing);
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
    // Totals that cannot be added up are never stored as 0.
    try {
        showTotals(totals(lines(), kind().layout));
    } catch (const DecimalError&) {
        ShowWarning(kTooLarge);
        return false;
    }
    if (edtYsMoney->text().trimmed().isEmpty()) {
        ShowWarning(kTooLarge);
        return false;
    }
    if (!linesComplete(lines(), kind().layout)) {
        ShowWarning(kIncomplete);
        return false;
    }
    if (kind().stockTestAtSave && appContext().settings.iStockTip == 1) {
        std::vector<std::pair<QString, Decimal>> outgoing;
        for (const Line& l : lines())
            if (l.exists() && l.qty)
                outgoing.emplace_back(l.code.trimmed(), *l.qty);
        try {
            // Each line on its own: two lines of one goods item are not added up.
            for (const BillQueries::Shortage& s : BillQueries::stockShortages(dm_.db(), warehouse(), outgoing))
                if (!AskYesNo(QStringLiteral("商品【") + s.code
                              + QStringLiteral("】的当前出库数量大于该商品的库存数量，是否继续保存该单据？")))
                    return false;
        } catch (const fb::Error& e) {
            ShowWarning(QStringLiteral("提示：") + e.message());
            return false;
        }
    }
    return true;
}

TradeBillStore::Header TfrmTradeBillForm::headerFromScreen(const QString& billCode) const
{
    TradeBillStore::Header h;
    h.billCode = billCode;
    h.billType = kind().code;
    h.date = dtpDate->date();
    h.cusCode = partnerCode();
    h.cusName = TextAfter(edtCustom->text(), QStringLiteral(")")).trimmed();
    for (const TextBinding& b : textBindings())
        h.*b.value = textOf(b.widget);
    h.ckName = warehouse();
    // The figures come from the lines, not from the fields showing them.
    const Totals t = totals(lines(), kind().layout);
    h.billQty = t.qty;
    h.billMoney = t.money;
    h.wlMoney = amountOf(edtWlMoney);
    h.yhMoney = kind().rebate ? amountOf(edtYhMoney) : Decimal();
    h.ysMoney = amountDue(h.billMoney, h.yhMoney);
    return h;
}

bool TfrmTradeBillForm::SaveNewBill()
{
    const QString before = edtBillCode->text();
    try {
        const QString code = dm_.GetBillCode(kind().headTable, QStringLiteral("BillCode"), kind().prefix);
        edtBillCode->setText(code);
        const auto header = headerFromScreen(code);
        const auto stored = linesToSave(lines(), kind().layout);
        if (TradeBillStore::insertNew(dm_.db(), header, stored, appContext().op.name, NowText())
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

bool TfrmTradeBillForm::SaveEditBill()
{
    try {
        const auto header = headerFromScreen(edtBillCode->text().trimmed());
        const auto stored = linesToSave(lines(), kind().layout);
        switch (TradeBillStore::replace(dm_.db(), header, stored, appContext().op.name, NowText())) {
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

bool TfrmTradeBillForm::ConfirmBill()
{
    const QString code = edtBillCode->text().trimmed();
    const QString noLines = QStringLiteral("单据明细信息保存失败，不能审核，请在单据列表界面删除本单据后重新录入");
    std::vector<StockPosting::Line> posted;
    try {
        if (!dm_.HaveValue(QStringLiteral("BUSBILL_2"), QStringLiteral("BILLCODE"), code)) {
            ShowWarning(noLines);
            return false;
        }
        posted = linesToPost(lines(), kind().layout);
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
                                            &posted);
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

void TfrmTradeBillForm::PrintBill()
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
        print(dm_, this, kind().code, code);
    } catch (const fb::Error& e) {
        ShowError(QStringLiteral("打印出错，错误信息：") + e.message());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("打印出错，错误信息：") + QString::fromUtf8(e.what()));
    }
}

void TfrmTradeBillForm::ApplyListCaptions()
{
    const auto apply = [&](const char* field, QWidget* widget) {
        const QString caption =
            dm_.captions()
                .first(captionFilter(kind().headTable, QString::fromLatin1(field), kind().captionFlag))
                .value_or(QString())
                .trimmed();
        if (QLabel* label = labelOf(widget); label && !caption.isEmpty())
            label->setText(caption);
    };
    apply("BILLCODE", edtBillCode);
    apply("DDATE", dtpDate);
    apply("CUSNAME", edtCustom);
    for (const TextBinding& b : textBindings())
        apply(b.column, b.widget);
    for (const AmountBinding& b : amountBindings())
        apply(b.column, b.widget);

    const auto c = LineColumns::of(kind().layout);
    const std::pair<const char*, int> lines[] = {
        {"SPCODE", ColCode},    {"SPNAME", ColName},    {"SPKG", ColSpec}, {"SPDW", ColUnit},    {"SPSN", ColBarcode},
        {"SPPINPAI", ColBrand}, {"SPCOLOR", ColColour}, {"SPQTY", c.qty},  {"SPPRICE", c.price}, {"JK", c.discount},
        {"JKPRICE", c.jkPrice}, {"SPMONEY", c.money},   {"SPNOTE", c.note}};
    for (const auto& [field, column] : lines) {
        if (column < 0)
            continue;
        const QString caption = dm_.captions()
                                    .first(captionFilter(QStringLiteral("ZLSPINFO"), QString::fromLatin1(field)))
                                    .value_or(QString())
                                    .trimmed();
        if (!caption.isEmpty())
            grid->lines()->setTitle(column, caption);
    }
}

// ---------------------------------------------------------------- lines and totals

void TfrmTradeBillForm::recomputeLines(std::optional<int> typedAmountRow)
{
    if (FOpt == TOpType::otView)
        return;
    recompute(lines(), kind().layout, formats(), typedAmountRow);
    showLines();
    try {
        showTotals(totals(lines(), kind().layout));
    } catch (const DecimalError&) {
        // too large to add up: no totals, and the save stops at them
        for (QLineEdit* e : {edtBillQty, edtBillMoney, edtYsMoney})
            e->clear();
    }
}

void TfrmTradeBillForm::showTotals(const Totals& totals)
{
    const Formats f = formats();
    edtBillQty->setText(showKeeping(totals.qty, f.qty));
    edtBillMoney->setText(showKeeping(totals.money, f.money));
    showDue();
}

void TfrmTradeBillForm::showDue()
{
    try {
        const Decimal rebate = kind().rebate ? numberOr0(edtYhMoney->text()) : Decimal();
        edtYsMoney->setText(showKeeping(amountDue(totals(lines(), kind().layout).money, rebate), formats().money));
    } catch (const DecimalError&) {
        edtYsMoney->clear();
    }
}

void TfrmTradeBillForm::rebateEdited()
{
    showDue();
}

void TfrmTradeBillForm::discountAllEdited()
{
    const QString t = edtDiscount->text().trimmed();
    // Half-typed text ("0.", "-") waits for the next key.
    const auto discount = parseNumber(t);
    if (!discount)
        return;
    for (Line& l : lines())
        if (l.exists())
            l.discount = *discount;
    recomputeLines(std::nullopt);
}

// ---------------------------------------------------------------- goods, customers, prices

bool TfrmTradeBillForm::requireWarehouse()
{
    if (!warehouse().isEmpty())
        return true;
    ShowInfo(QStringLiteral("请选择仓库。"));
    cbbCK->showPopup();
    return false;
}

bool TfrmTradeBillForm::requirePartner()
{
    if (!kind().partnerForGoods || !edtCustom->text().trimmed().isEmpty())
        return true;
    ShowInfo(kind().partnerMissing);
    edtCustom->setFocus();
    return false;
}

void TfrmTradeBillForm::customClicked()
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

void TfrmTradeBillForm::goodsButtonClicked()
{
    if (!requireWarehouse() || !requirePartner())
        return;
    pickGoods(grid->currentRow(), QString());
}

void TfrmTradeBillForm::codeEntered(int row, const QString& text)
{
    if (!requireWarehouse())
        return;
    (void)pickGoods(row, text);
}

void TfrmTradeBillForm::openMatching(DataSet& found, const QString& key) const
{
    found.setSql(BillQueries::goodsWithStockSql()
                 + QStringLiteral(" WHERE (a.SPSTATE=TRUE) and (a.IMCode LIKE :k OR a.SpName LIKE :k OR a.SPSN "
                                  "LIKE :k OR a.SPPINPAI LIKE :k OR a.SPNOTE LIKE :k OR a.SpKg LIKE :k OR "
                                  "a.SpCode LIKE :k)"));
    found.setParams({{QStringLiteral("ck"), warehouse()},
                     {QStringLiteral("k"), QStringLiteral("%") + key.trimmed() + QStringLiteral("%")}});
    found.open(dm_.db());
}

int TfrmTradeBillForm::pickGoods(int row, const QString& key)
{
    TfrmSelectSp picker(dm_, this);
    picker.FCKName = warehouse();
    if (!key.isEmpty()) {
        picker.bIsSnScan = true;
        try {
            openMatching(picker.dataSet(), key);
        } catch (const fb::Error& e) {
            ShowError(e.message());
            return 0;
        }
    }
    if (!picker.ShowSpInfo(kind().pickerKind))
        return 0;
    const std::vector<Goods> goods = picker.chosenGoods();
    // A typed search key is no line of its own.
    if (row >= 0 && row < static_cast<int>(lines().size()) && !key.isEmpty()
        && lines()[static_cast<size_t>(row)].name.trimmed().isEmpty())
        lines()[static_cast<size_t>(row)].code.clear();
    FillSpToGrid(goods, kind().code, warehouse());
    grid->setCurrentCell(std::max(grid->currentRow(), 0), ColQty);
    grid->setFocus();
    recomputeLines(std::nullopt);
    return static_cast<int>(goods.size());
}

void TfrmTradeBillForm::codeLeft(int row, const QString& text, const QString& previous)
{
    const auto restore = [&] {
        lines()[static_cast<size_t>(row)].code = previous;
        showLines();
    };
    if (warehouse().isEmpty()) {
        restore();
        requireWarehouse();
        return;
    }
    DataSet found;
    try {
        openMatching(found, text);
    } catch (const fb::Error& e) {
        restore();
        ShowError(e.message());
        return;
    }
    if (found.isEmpty()) {
        restore();
        ShowWarning(QStringLiteral("找不到与“%1”相符的商品，请重新输入或选择商品。").arg(text));
        return;
    }
    if (found.rowCount() == 1) {
        grid->setCurrentCell(row, ColCode);
        FillSpToGrid({Goods::fromRow(found.row(0))}, kind().code, warehouse());
        recomputeLines(std::nullopt);
        return;
    }
    grid->setCurrentCell(row, ColCode);
    // Several goods chosen go to empty lines; this line then keeps its own.
    if (pickGoods(row, text) != 1)
        restore();
}

void TfrmTradeBillForm::barcodeEntered()
{
    if (!requireWarehouse() || !requirePartner())
        return;
    const QString code = edtSN->text().trimmed();
    if (code.isEmpty())
        return;
    FillSpToGrid_SN(code, kind().code, warehouse());
    recomputeLines(std::nullopt);
    edtSN->setFocus();
    edtSN->selectAll();
}

void TfrmTradeBillForm::priceButtonClicked()
{
    if (edtCustom->text().trimmed().isEmpty()) {
        ShowInfo(kind().pricePartnerMissing);
        return;
    }
    const int row = grid->currentRow();
    const QString goods = row >= 0 && row < static_cast<int>(lines().size())
                              ? lines()[static_cast<size_t>(row)].code.trimmed()
                              : QString();
    if (goods.isEmpty()) {
        ShowInfo(QStringLiteral("请选择该行的商品信息。"));
        return;
    }
    try {
        TfrmQueryPrice picker(dm_, this);
        picker.setFilter(kind().code, goods, partnerCode());
        const auto price = parseNumber(picker.ShowMe());
        if (!price)
            return;
        lines()[static_cast<size_t>(row)].price = *price;
        recomputeLines(std::nullopt);
    } catch (const fb::Error& e) {
        ShowInfo(QStringLiteral("查询近期价格失败：") + e.message());
    }
}

void TfrmTradeBillForm::takeLinesFrom(const QString& sourceKind)
{
    const BillKinds::Kind& source = BillKinds::of(sourceKind);
    TfrmSelectDBill picker(dm_, this);
    picker.FstrBillType = source.code;
    if (!picker.ShowMe())
        return;
    // A source without discounts sold or bought at its plain price.
    const bool discounted = source.layout == BillKinds::Layout::Trade15;
    const bool ownDiscounts = kind().layout == BillKinds::Layout::Trade15;
    std::vector<TradeLine> taken;
    for (const PickedLine& p : picker.chosenLines()) {
        TradeLine l;
        static_cast<GoodsItem&>(l) = p;
        l.qty = p.qty;
        const Decimal jkPrice = discounted ? p.jkPrice.value_or(p.price) : p.price;
        // Without a discount column the line takes the price after discount.
        l.price = ownDiscounts ? p.price : jkPrice;
        l.discount = ownDiscounts && discounted ? p.jk.value_or(Decimal::fromInt(1)) : Decimal::fromInt(1);
        l.jkPrice = jkPrice;
        l.money = p.money;
        l.note = p.note;
        l.cost = discounted ? p.inPrice : p.price;
        taken.push_back(l);
    }
    if (taken.size() > lines().size())
        ShowWarning(truncatedText());
    loadLines(lines(), taken, kind().layout, false);
    recomputeLines(std::nullopt);
}
