/*
 * Customer/supplier dialog built on TfrmMasterInput, which gets the class table, the partner
 * table, the code field, the automatic-code setting and the message shown after a code change. The
 * constructor creates the line edits and builds captionLinks_, pairing each table field with its
 * label so the open list's column captions can be applied to the form. prepareAdd and prepareEdit
 * fill the form without showing it, and AddRecord and EditRecord run them and then the modal
 * dialog. Saving goes through PartnerRules, and saved_ records that at least one save succeeded.
 */
#include "masterdata/Unit_EditCustom.h"

#include "common/ErrorText.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Statement.h"
#include "masterdata/PartnerRules.h"
#include "masterdata/Unit_ZlCustom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmEditCustom::TfrmEditCustom(Tdm& dm, QWidget* parent)
    : TfrmMasterInput(dm,
                      {QStringLiteral("frmEditCustom"), QStringLiteral("ZlCustomClass"), QStringLiteral("ZlCustom"),
                       QStringLiteral("CusCode"), QStringLiteral("K"), SettingKeys::AutoCusCode,
                       &SysSettings::autoCusCode,
                       QStringLiteral("编码修改成功，刷新客户供应商资料窗口将会看到已修改的编码。")},
                      parent)
{
    // Creates a named line edit owned by the dialog; the rows are added to the form later.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edtMan = edit("edtMan");
    edtPhone = edit("edtPhone");
    edtFax = edit("edtFax");
    edtEmail = edit("edtEmail");
    edtAddr = edit("edtAddr");
    edtUrl = edit("edtUrl");
    edtBank = edit("edtBank");
    edtAccNo = edit("edtAccNo");
    edtTaxNo = edit("edtTaxNo");
    edtNote = edit("edtNote");

    addNameRows(QStringLiteral("名称"), QStringLiteral("拼音"));
    captionLinks_ = {{QStringLiteral("CUSCODE"), lblCode},
                     {QStringLiteral("CUSNAME"), lblName},
                     {QStringLiteral("IMCODE"), lblIMCode}};
    // Each entry pairs a table field with its caption and edit, and the array order is the order
    // of the form rows.
    const std::pair<const char*, std::pair<const char*, QLineEdit*>> rows[] = {
        {"CUSMAN", {"联系人", edtMan}},       {"CUSPHONE", {"电话", edtPhone}},   {"CUSFAX", {"传真", edtFax}},
        {"CUSEMAIL", {"电子邮箱", edtEmail}}, {"CUSADDR", {"联系地址", edtAddr}}, {"CUSURL", {"企业网址", edtUrl}},
        {"CUSBANK", {"开户行", edtBank}},     {"CUSACCNO", {"帐号", edtAccNo}},   {"CUSTAXNO", {"税号", edtTaxNo}},
        {"CUSNOTE", {"备注说明", edtNote}}};
    for (const auto& [field, row] : rows)
        captionLinks_.emplace_back(QString::fromLatin1(field), addRow(QString::fromUtf8(row.first), row.second));
    addClassRow(QStringLiteral("所属类别"));
    // Item order matters: setState and stateInUse treat "启用" as in use.
    addStateRow({QStringLiteral("启用"), QStringLiteral("停用")});
    captionLinks_.emplace_back(QStringLiteral("CUSSTATE"), lblState);
    resize(460, 560);
}

// ---------------------------------------------------------------- opening

void TfrmEditCustom::prepareAdd()
{
    TfrmBaseBaseInfoInput::AddRecord();
    startAdd();
    // Captions are applied after the rows exist, taken from the customer list window.
    ApplyListCaptions(TfrmZlCustom::openList(), captionLinks_);
}

void TfrmEditCustom::AddRecord()
{
    prepareAdd();
    uiHost().runModal(*this);
}

bool TfrmEditCustom::prepareEdit(const QString& code)
{
    TfrmBaseBaseInfoInput::EditRecord(code);
    startEdit();
    try {
        // A read-only transaction for the single lookup, committed as soon as the row is read.
        fb::Transaction tr(dm_.db(), fb::TransactionOptions().setAccess(fb::Access::ReadOnly));
        const auto row = fb::queryOne(tr, QStringLiteral("SELECT * FROM ZLCUSTOM WHERE CUSCODE=:code"),
                                      {{QStringLiteral("code"), code.trimmed()}});
        tr.commit();
        // No matching row means a warning and a false result, so EditRecord does not open the
        // dialog.
        if (!row) {
            ShowWarning(QStringLiteral("当前没有客户资料记录。"));
            return false;
        }
        const fb::Row& r = *row;
        const std::pair<QLineEdit*, const char16_t*> texts[] = {
            {edtCode, u"CUSCODE"}, {edtName, u"CUSNAME"},   {edtMan, u"CUSMAN"},     {edtPhone, u"CUSPHONE"},
            {edtFax, u"CUSFAX"},   {edtEmail, u"CUSEMAIL"}, {edtAddr, u"CUSADDR"},   {edtUrl, u"CUSURL"},
            {edtBank, u"CUSBANK"}, {edtAccNo, u"CUSACCNO"}, {edtTaxNo, u"CUSTAXNO"}, {edtNote, u"CUSNOTE"},
            {edtIMCode, u"IMCODE"}};
        // Every text field is filled trimmed from the column of the same name.
        for (const auto& [edit, field] : texts)
            edit->setText(r[QStringView(field)].toString().trimmed());
        // The class field shows the class's code and name looked up from CLASSID, not the bare id.
        edtClass->setText(
            dm_.GetZlClassCodeAndName(QStringLiteral("zlcustomclass"), static_cast<int>(r[u"CLASSID"].toInt())));
        setState(r[u"CUSSTATE"].toBool());
    } catch (const std::exception& e) {
        ShowError(errorText(e));
        return false;
    }
    edtName->setFocus();
    ApplyListCaptions(TfrmZlCustom::openList(), captionLinks_);
    return true;
}

void TfrmEditCustom::EditRecord(const QString& code)
{
    if (prepareEdit(code))
        uiHost().runModal(*this);
}

// ---------------------------------------------------------------- saving

bool TfrmEditCustom::CheckInput()
{
    if (edtCode->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("编码不能为空。"));
        edtCode->setFocus();
        return false;
    }
    if (edtName->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("名称不能为空。"));
        edtName->setFocus();
        return false;
    }
    if (cbbState->currentText().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("使用状态不能为空。"));
        // Opens the state list instead of only focusing it, so the user can choose at once.
        cbbState->showPopup();
        return false;
    }
    if (edtClass->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("所属分类不能为空。"));
        btnClass->setFocus();
        return false;
    }
    try {
        // An automatic code is taken afresh when saving, so only a typed one
        // can collide.
        if (FOpt == TOpType::otAdd && !autoCodeOn()
            && dm_.HaveValue(QStringLiteral("ZlCustom"), QStringLiteral("CusCode"), edtCode->text())) {
            ShowWarning(QStringLiteral("系统已存在相同的编码，请重新录入。"));
            edtCode->setFocus();
            edtCode->selectAll();
            return false;
        }
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("提示：") + errorText(e));
        return false;
    }
    // Saving a disabled partner, whether new or edited, needs confirmation; answering no keeps the
    // dialog open.
    if (!stateInUse() && !AskYesNo(QStringLiteral("是否要停用该信息？停用后在业务单据中将不能使用本信息，继续吗？")))
        return false;
    return true;
}

PartnerRecord TfrmEditCustom::record(const QString& code) const
{
    PartnerRecord p;
    // The code is passed in instead of read from the field, so SaveNew can save the code that
    // codeForSave has just issued.
    p.code = code.trimmed();
    p.name = edtName->text().trimmed();
    p.man = edtMan->text().trimmed();
    p.phone = edtPhone->text().trimmed();
    p.addr = edtAddr->text().trimmed();
    p.fax = edtFax->text().trimmed();
    p.email = edtEmail->text().trimmed();
    p.classId = classId();
    p.url = edtUrl->text().trimmed();
    p.bank = edtBank->text().trimmed();
    p.accNo = edtAccNo->text().trimmed();
    p.taxNo = edtTaxNo->text().trimmed();
    p.note = edtNote->text().trimmed();
    p.inUse = stateInUse();
    p.imCode = edtIMCode->text().trimmed();
    return p;
}

bool TfrmEditCustom::SaveNew()
{
    try {
        const QString code = codeForSave();
        if (code.isEmpty())
            return false; // the code service has told the user already
        PartnerRules::insert(dm_, record(code), appContext().op.name);
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("提示：") + errorText(e));
        return false;
    }
    // Set only after the rules layer accepts the record.
    saved_ = true;
    return true;
}

bool TfrmEditCustom::SaveEdit()
{
    try {
        PartnerRules::update(dm_, record(edtCode->text()), appContext().op.name);
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("提示：") + errorText(e));
        return false;
    }
    saved_ = true;
    return true;
}

bool TfrmEditCustom::changeCode(const QString& oldCode, const QString& newCode)
{
    // Only a Changed result counts as success; any other result of PartnerRules::changeCode is
    // reported as false.
    return PartnerRules::changeCode(dm_, oldCode, newCode) == PartnerRules::CodeChange::Changed;
}
