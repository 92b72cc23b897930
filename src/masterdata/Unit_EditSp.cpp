/*
 * Implements the goods dialog on top of TfrmMasterInput. The constructor passes the goods tables,
 * the code column, the "S" code prefix and the auto-code setting to that base, then builds the
 * rows and the buttons for the named lists. prepareAdd and prepareEdit fill the form without
 * showing it, and AddRecord and EditRecord add the modal run. CheckInput checks the inputs and
 * fills blank numbers with zero. record() turns the fields into a GoodsRecord, which SaveNew,
 * SaveEdit and changeCode hand to GoodsRules. saved_ records whether any save in the session
 * succeeded.
 */
#include "masterdata/Unit_EditSp.h"

#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Statement.h"
#include "framework/FormWidgets.h"
#include "masterdata/GoodsRules.h"
#include "masterdata/Unit_ZlSp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

// Empty until some caller assigns it. The constructor enables the list buttons only if it is
// already set at that moment.
std::function<QString(int, QWidget*)> TfrmEditSp::chooseNamedListEntry;

namespace {

// Named-list kinds (ZLTYPE.TYPE) of the fields with a list button.
constexpr int kColourList = 1;
constexpr int kBrandList = 2;
constexpr int kSpecList = 3;
constexpr int kUnitList = 6;

// Both formats come from the current settings, so a change to a setting affects the next display
// and the next rounding.
QString priceFormat()
{
    return appContext().settings.priceSet;
}

QString countFormat()
{
    return appContext().settings.countSet;
}

// Typed text as a number rounded to a display format; blank is 0.
Decimal typedNumber(const QLineEdit* edit, const QString& format)
{
    // Blank text counts as zero. Otherwise the value is rounded half away from zero to the number
    // of decimals in the format; with two decimals, "1.005" becomes 1.01. A parse failure leaves
    // this function as an exception.
    const QString text = edit->text().trimmed();
    const Decimal value = text.isEmpty() ? Decimal() : Decimal::parse(text);
    return value.roundedHalfAway(Decimal::decimalsOf(format));
}

} // namespace

// The last argument is the message shown after a code change succeeds.
TfrmEditSp::TfrmEditSp(Tdm& dm, QWidget* parent)
    : TfrmMasterInput(dm,
                      {QStringLiteral("frmEditSp"), QStringLiteral("ZlSpClass"), QStringLiteral("ZlSpInfo"),
                       QStringLiteral("SpCode"), QStringLiteral("S"), SettingKeys::AutoSpCode, &SysSettings::autoSpCode,
                       QStringLiteral("编码修改成功，刷新商品资料窗口将会看到已修改的编码。")},
                      parent)
{
    lblCode->setText(QStringLiteral("商品编码"));
    edtCode->setAccessibleName(QStringLiteral("商品编码"));
    // Creates a line edit owned by the dialog and gives it its object name.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edtSn = edit("edtSn");
    edtDw = edit("edtDw");
    edtKg = edit("edtKg");
    edtPinPai = edit("edtPinPai");
    edtColor = edit("edtColor");
    edtInPrice = edit("edtInPrice");
    edtOutPrice = edit("edtOutPrice");
    edtHi = edit("edtHi");
    edtLow = edit("edtLow");
    edtNote = edit("edtNote");
    btnDw = makeButton(QStringLiteral("..."), "btnDw", this);
    btnKg = makeButton(QStringLiteral("..."), "btnKg", this);
    btnPinPai = makeButton(QStringLiteral("..."), "btnPinPai", this);
    btnColor = makeButton(QStringLiteral("..."), "btnColor", this);

    addNameRows(QStringLiteral("商品名称"), QStringLiteral("拼音简码"));
    QLabel* lblSn = addRow(QStringLiteral("条形码"), edtSn);
    addClassRow(QStringLiteral("所属类别"));
    addStateRow({QStringLiteral("停用"), QStringLiteral("启用")});
    QLabel* lblDw = addRow(QStringLiteral("计量单位"), edtDw, btnDw);
    QLabel* lblKg = addRow(QStringLiteral("商品规格"), edtKg, btnKg);
    QLabel* lblPinPai = addRow(QStringLiteral("品牌名称"), edtPinPai, btnPinPai);
    QLabel* lblColor = addRow(QStringLiteral("商品颜色"), edtColor, btnColor);
    QLabel* lblInPrice = addRow(QStringLiteral("成本单价"), edtInPrice);
    QLabel* lblOutPrice = addRow(QStringLiteral("送货单价"), edtOutPrice);
    QLabel* lblHi = addRow(QStringLiteral("库存上限"), edtHi);
    QLabel* lblLow = addRow(QStringLiteral("库存下限"), edtLow);
    QLabel* lblNote = addRow(QStringLiteral("备注"), edtNote);
    // Pairs each list column name with its label, so applyListCaptions can copy the list's
    // captions onto the dialog.
    captionLinks_ = {{QStringLiteral("SPCODE"), lblCode},
                     {QStringLiteral("SPNAME"), lblName},
                     {QStringLiteral("SPSN"), lblSn},
                     {QStringLiteral("SPHI"), lblHi},
                     {QStringLiteral("SPLOW"), lblLow},
                     {QStringLiteral("SPSTATE"), lblState},
                     {QStringLiteral("SPKG"), lblKg},
                     {QStringLiteral("SPPINPAI"), lblPinPai},
                     {QStringLiteral("SPCOLOR"), lblColor},
                     {QStringLiteral("IMCODE"), lblIMCode},
                     {QStringLiteral("SPDW"), lblDw},
                     {QStringLiteral("SPINPRICE"), lblInPrice},
                     {QStringLiteral("SPOUTPRICE"), lblOutPrice},
                     {QStringLiteral("SPNOTE"), lblNote}};

    // Prices and limits take digits and the decimal point only.
    const QRegularExpression digits(QStringLiteral("[0-9.]*"));
    // The pattern allows only digits and points, so a minus sign cannot be typed into these four
    // fields.
    for (QLineEdit* e : {edtInPrice, edtOutPrice, edtHi, edtLow})
        e->setValidator(new QRegularExpressionValidator(digits, e));

    // Links each list button to its named-list kind and to the field that receives the chosen
    // entry.
    const std::pair<QPushButton*, std::pair<int, QLineEdit*>> lists[] = {{btnDw, {kUnitList, edtDw}},
                                                                         {btnKg, {kSpecList, edtKg}},
                                                                         {btnPinPai, {kBrandList, edtPinPai}},
                                                                         {btnColor, {kColourList, edtColor}}};
    for (const auto& [button, target] : lists) {
        button->setAccessibleName(QStringLiteral("选择") + target.second->accessibleName());
        // Checked only here. If the hook is assigned after the dialog is built, these buttons stay
        // disabled.
        button->setEnabled(static_cast<bool>(chooseNamedListEntry));
        // target is captured by value, so each button keeps its own kind and field after the loop
        // ends.
        connect(button, &QPushButton::clicked, this, [this, target] { pickNamed(target.first, target.second); });
    }
    resize(460, 560);
}

void TfrmEditSp::pickNamed(int kind, QLineEdit* edit)
{
    if (!chooseNamedListEntry)
        return;
    // An empty or blank choice leaves the field unchanged.
    const QString chosen = chooseNamedListEntry(kind, this).trimmed();
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

void TfrmEditSp::applyListCaptions()
{
    ApplyListCaptions(TfrmZlSp::openList(), captionLinks_);
}

// ---------------------------------------------------------------- opening

void TfrmEditSp::prepareAdd()
{
    // Sets up the dialog without showing it, so a caller can prepare the dialog and run it on its
    // own terms.
    TfrmBaseBaseInfoInput::AddRecord();
    startAdd();
    applyListCaptions();
}

void TfrmEditSp::AddRecord()
{
    prepareAdd();
    uiHost().runModal(*this);
}

bool TfrmEditSp::prepareEdit(const QString& code)
{
    TfrmBaseBaseInfoInput::EditRecord(code);
    startEdit();
    std::optional<fb::Row> row;
    try {
        // A read-only transaction, committed as soon as the single row has been read.
        fb::Transaction tr(dm_.db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        row = fb::queryOne(tr, QStringLiteral("SELECT * FROM ZLSPINFO WHERE SPCODE=:code"),
                           {{QStringLiteral("code"), code.trimmed()}});
        tr.commit();
        // When no goods has this code, the user is warned and the dialog is not shown.
        if (!row) {
            ShowWarning(QStringLiteral("当前没有商品记录。"));
            return false;
        }
        const fb::Row& r = *row;
        edtCode->setText(r[u"SPCODE"].toString().trimmed());
        edtSn->setText(r[u"SPSN"].toString().trimmed());
        edtName->setText(r[u"SPNAME"].toString().trimmed());
        edtKg->setText(r[u"SPKG"].toString().trimmed());
        edtPinPai->setText(r[u"SPPINPAI"].toString().trimmed());
        edtColor->setText(r[u"SPCOLOR"].toString().trimmed());
        edtClass->setText(
            dm_.GetZlClassCodeAndName(QStringLiteral("zlspclass"), static_cast<int>(r[u"CLASSID"].toInt())));
        edtDw->setText(r[u"SPDW"].toString().trimmed());
        // Prices and stock limits are shown in the display formats from the settings.
        edtOutPrice->setText(r[u"SPOUTPRICE"].toDecimal().format(priceFormat()));
        edtInPrice->setText(r[u"SPINPRICE"].toDecimal().format(priceFormat()));
        edtHi->setText(r[u"SPHI"].toDecimal().format(countFormat()));
        edtLow->setText(r[u"SPLOW"].toDecimal().format(countFormat()));
        edtNote->setText(r[u"SPNOTE"].toString().trimmed());
        // The stored short code, not one made from the name just loaded.
        edtIMCode->setText(r[u"IMCODE"].toString().trimmed());
        // Sets the state list from the stored flag.
        setState(r[u"SPSTATE"].toBool());
    } catch (const std::exception& e) {
        ShowError(errorText(e));
        return false;
    }
    edtName->setFocus();
    applyListCaptions();
    return true;
}

void TfrmEditSp::EditRecord(const QString& code)
{
    if (prepareEdit(code))
        uiHost().runModal(*this);
}

// ---------------------------------------------------------------- saving

bool TfrmEditSp::CheckInput()
{
    if (edtCode->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("商品编码不能为空。"));
        edtCode->setFocus();
        return false;
    }
    if (edtName->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("商品名称不能为空。"));
        edtName->setFocus();
        return false;
    }
    if (edtClass->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("该商品所属类别不能为空。"));
        return false;
    }
    if (cbbState->currentText().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("使用状态不能为空。"));
        // Opens the state list so the user can pick an entry at once.
        cbbState->showPopup();
        return false;
    }
    // Blank price and limit fields are filled with zero in their display format, so the user sees
    // the values that will be saved.
    const std::pair<QLineEdit*, QString> numbers[] = {
        {edtInPrice, priceFormat()}, {edtOutPrice, priceFormat()}, {edtHi, countFormat()}, {edtLow, countFormat()}};
    for (const auto& [edit, format] : numbers)
        if (edit->text().trimmed().isEmpty())
            edit->setText(Decimal().format(format));

    const SysSettings& s = appContext().settings;
    try {
        // Duplicate checks are made only when adding. The name check applies when sameSpName is 1,
        // and the specification check applies when sameSpKg is 1 and a specification was entered.
        if (FOpt == TOpType::otAdd) {
            // An automatic code is taken afresh when saving, so only a typed
            // one can collide.
            if (!autoCodeOn() && dm_.HaveValue(QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), edtCode->text())) {
                ShowWarning(
                    QStringLiteral("注：商品编号具有唯一性，不能重复。系统已存在了相同的商品资料编码，请重新录入。"));
                edtCode->setFocus();
                edtCode->selectAll();
                return false;
            }
            if (s.sameSpName == 1
                && dm_.HaveValue(QStringLiteral("ZlSpInfo"), QStringLiteral("SpName"), edtName->text())) {
                ShowWarning(QStringLiteral("已存在相同商品名称， 不能录入。"));
                edtName->setFocus();
                edtName->selectAll();
                return false;
            }
            if (s.sameSpKg == 1 && !edtKg->text().trimmed().isEmpty()
                && dm_.HaveValue(QStringLiteral("ZlSpInfo"), QStringLiteral("SpKg"), edtKg->text())) {
                ShowWarning(QStringLiteral("已存在相同商品规格， 不能录入。"));
                return false;
            }
        }
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("提示：") + errorText(e));
        return false;
    }
    // When the state is not "in use", the user must confirm, both when adding and when editing;
    // answering no stops the save.
    if (!stateInUse()
        && !AskYesNo(QStringLiteral("是否真的要停用该商品资料？停用后将不能在业务单据中使用本商品资料，继续吗？")))
        return false;
    return true;
}

// Builds the record from the given code rather than from the code field, so SaveNew can store a
// code taken at save time.
GoodsRecord TfrmEditSp::record(const QString& code) const
{
    GoodsRecord g;
    g.code = code.trimmed();
    g.sn = edtSn->text().trimmed();
    g.name = edtName->text().trimmed();
    g.kg = edtKg->text().trimmed();
    g.pinPai = edtPinPai->text().trimmed();
    g.color = edtColor->text().trimmed();
    g.classId = classId();
    g.dw = edtDw->text().trimmed();
    g.outPrice = typedNumber(edtOutPrice, priceFormat());
    g.inPrice = typedNumber(edtInPrice, priceFormat());
    g.hi = typedNumber(edtHi, countFormat());
    g.low = typedNumber(edtLow, countFormat());
    g.note = edtNote->text().trimmed();
    g.inUse = stateInUse();
    g.imCode = edtIMCode->text().trimmed();
    return g;
}

bool TfrmEditSp::SaveNew()
{
    try {
        // With auto-coding on, this can be a fresh code that differs from the one shown.
        const QString code = codeForSave();
        if (code.isEmpty())
            return false; // the code service has told the user already
        GoodsRules::insert(dm_, record(code), appContext().op.name);
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("提示：") + errorText(e));
        return false;
    }
    // A flag and not a count: savedAny() only tells whether at least one save succeeded.
    saved_ = true;
    return true;
}

bool TfrmEditSp::SaveEdit()
{
    try {
        // The code field names the goods to update.
        GoodsRules::update(dm_, record(edtCode->text()), appContext().op.name);
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("提示：") + errorText(e));
        return false;
    }
    saved_ = true;
    return true;
}

bool TfrmEditSp::changeCode(const QString& oldCode, const QString& newCode)
{
    // Any result other than Changed counts as a failure.
    return GoodsRules::changeCode(dm_, oldCode, newCode) == GoodsRules::CodeChange::Changed;
}
