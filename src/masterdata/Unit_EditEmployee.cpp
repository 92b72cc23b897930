/*
 * Implements the employee dialog used both to add new employees and to edit an existing one. The
 * constructor adds the form rows. AddRecord and EditRecord fill the fields and then run the dialog
 * modally. The CheckInput, SaveNew and SaveEdit overrides check the inputs and store them through
 * EmployeeStore. Four pieces of state are shared: setRecord must hand over the row before
 * EditRecord can show it, oldCode_ keeps the stored code so SaveEdit can find that row, saved_
 * counts the successful saves, and the auto-code checkbox decides whether the code is typed by
 * hand or taken from GetAutoCode.
 */
#include "masterdata/Unit_EditEmployee.h"

#include "common/Common.h"
#include "common/ErrorText.h"
#include "common/Pinyin.h"
#include "common/UiHost.h"
#include "data/UnitDm.h"
#include "data/fb/Error.h"
#include "framework/DateField.h"
#include "framework/DmScreens.h"
#include "framework/FormWidgets.h"
#include "framework/Unit_ClassSelect.h"
#include "masterdata/DialogRows.h"
#include "masterdata/EmployeeStore.h"
#include "masterdata/RunningDefaults.h"
#include "masterdata/Unit_ZlEmployee.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// This text is the first entry of the state list (index 0), and inputs() compares the chosen text
// with it to set the employed flag.
const QString kEmployed = QStringLiteral("在职");
const QString kClassTable = QStringLiteral("ZlEmployeeClass");

// Makes a non-editable list that starts with nothing selected, so CheckInput's empty-text checks
// make the user pick an entry on purpose.
QComboBox* fixedList(const QStringList& items, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setEditable(false); // typing is ignored
    box->addItems(items);
    box->setCurrentIndex(-1);
    return box;
}
} // namespace

TfrmEditEmployee::TfrmEditEmployee(Tdm& dm, QWidget* parent) : TfrmBaseBaseInfoInput(dm, parent)
{
    setObjectName(QStringLiteral("frmEditEmployee"));
    lblCode->setText(QStringLiteral("职员工号"));
    edtCode->setAccessibleName(QStringLiteral("职员工号"));
    chkAutoCode = new QCheckBox(QStringLiteral("工号自动编码"), this);
    chkAutoCode->setObjectName(QStringLiteral("chkAutoCode"));
    form()->addRow(QString(), chkAutoCode);

    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    addField(QStringLiteral("职员姓名"), edtName);
    edtIMCode = new QLineEdit(this);
    edtIMCode->setObjectName(QStringLiteral("edtIMCode"));
    edtIMCode->setReadOnly(true);
    addField(QStringLiteral("拼音简码"), edtIMCode);
    cbbSex = fixedList({QStringLiteral("男性"), QStringLiteral("女性")}, this);
    cbbSex->setObjectName(QStringLiteral("cbbSex"));
    addField(QStringLiteral("职员性别 "), cbbSex);
    cbbState = fixedList({kEmployed, QStringLiteral("离职")}, this);
    cbbState->setObjectName(QStringLiteral("cbbState"));
    addField(QStringLiteral("在职状态"), cbbState);
    dtInDate = new DateField(this);
    dtInDate->setObjectName(QStringLiteral("dtInDate"));
    dtInDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtInDate->setCalendarPopup(true);
    addField(QStringLiteral("入职日期"), dtInDate);
    edtPhone = new QLineEdit(this);
    edtPhone->setObjectName(QStringLiteral("edtPhone"));
    addField(QStringLiteral("联系电话"), edtPhone);
    edtAddr = new QLineEdit(this);
    edtAddr->setObjectName(QStringLiteral("edtAddr"));
    addField(QStringLiteral("联系地址"), edtAddr);
    edtClass = new QLineEdit(this);
    edtClass->setObjectName(QStringLiteral("edtClass"));
    edtClass->setReadOnly(true);
    btnClass = makeButton(QStringLiteral("..."), "btnClass", this);
    addPickRow(form(), QStringLiteral("所属部门"), edtClass, btnClass);
    memNote = new QPlainTextEdit(this);
    memNote->setObjectName(QStringLiteral("memNote"));
    memNote->setTabChangesFocus(true);
    addField(QStringLiteral("备注说明 "), memNote);
    chkDefault = new QCheckBox(QStringLiteral("设为单据的默认经手人"), this);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    form()->addRow(QString(), chkDefault);

    // The short code is rebuilt on every change of the name. EditRecord sets the name before the
    // short code, so the stored short code replaces the generated one.
    connect(edtName, &QLineEdit::textChanged, this,
            [this](const QString& name) { edtIMCode->setText(MakePinyinCode(name, kPinyinMarkUnmapped, 255)); });
    connect(chkAutoCode, &QCheckBox::clicked, this, &TfrmEditEmployee::autoCodeClicked);
    connect(btnClass, &QPushButton::clicked, this, &TfrmEditEmployee::chooseClass);
}

// Relabels each field with the caption of the matching column in the employee list, so the dialog
// and the list use the same wording.
void TfrmEditEmployee::applyListCaptions()
{
    QFormLayout* f = form();
    ApplyListCaptions(TfrmZlEmployee::instance(), {{QStringLiteral("EMPCODE"), lblCode},
                                                   {QStringLiteral("EMPNAME"), labelOf(f, edtName)},
                                                   {QStringLiteral("EMPSEX"), labelOf(f, cbbSex)},
                                                   {QStringLiteral("EMPSTATE"), labelOf(f, cbbState)},
                                                   {QStringLiteral("EMPINDATE"), labelOf(f, dtInDate)},
                                                   {QStringLiteral("IMCODE"), labelOf(f, edtIMCode)},
                                                   {QStringLiteral("EMPPHONE"), labelOf(f, edtPhone)},
                                                   {QStringLiteral("EMPADDR"), labelOf(f, edtAddr)},
                                                   {QStringLiteral("EMPNOTE"), labelOf(f, memNote)}});
}

// Auto-coding is on only when the setting equals 1. When it is on, the code field is locked and
// filled in advance. An empty result from GetAutoCode unlocks the field and unticks the box.
void TfrmEditEmployee::fillAutoCode()
{
    const bool autoCode = appContext().settings.autoEmpCode == 1;
    chkAutoCode->setChecked(autoCode);
    edtCode->setEnabled(!autoCode);
    if (!autoCode)
        return;
    edtCode->setText(GetAutoCode(dm_, QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"), QStringLiteral("E")));
    if (edtCode->text().isEmpty()) {
        // the code service failed (and said so): the code is typed by hand
        edtCode->setEnabled(true);
        chkAutoCode->setChecked(false);
    } else {
        edtName->setFocus();
    }
}

void TfrmEditEmployee::AddRecord()
{
    TfrmBaseBaseInfoInput::AddRecord();
    // Clears the old code so that no code left from an earlier edit stays in oldCode_ while
    // adding.
    oldCode_.clear();
    chkAutoCode->setEnabled(true);
    cbbSex->setCurrentIndex(-1);
    cbbState->setCurrentIndex(-1);
    chkDefault->setChecked(false);
    // Focus goes to the code field first. fillAutoCode then moves it to the name once a code has
    // been filled in.
    edtCode->setFocus();
    fillAutoCode();
    applyListCaptions();
    uiHost().runModal(*this);
}

void TfrmEditEmployee::EditRecord(const QString& code)
{
    TfrmBaseBaseInfoInput::EditRecord(code);
    // Only new employees get automatic codes, so the box cannot be changed while editing.
    chkAutoCode->setEnabled(false);
    edtCode->setEnabled(true); // an employee code may be retyped
    // When no row was set, the fields keep whatever the base EditRecord left in them.
    if (record_) {
        const fb::Row& r = *record_;
        // Stored without trimming because SaveEdit passes oldCode_ to EmployeeStore::update to
        // find the row.
        oldCode_ = r[u"EMPCODE"].toString();
        edtCode->setText(oldCode_.trimmed());
        edtName->setText(r[u"EMPNAME"].toString().trimmed());
        edtIMCode->setText(r[u"IMCODE"].toString().trimmed());
        // sexWord turns the stored value into list text. If findText finds no match it returns -1,
        // which leaves nothing selected.
        cbbSex->setCurrentIndex(cbbSex->findText(EmployeeStore::sexWord(r[u"EMPSEX"].toString())));
        // A null state leaves nothing selected, true selects index 0 (the employed entry) and
        // false selects index 1.
        cbbState->setCurrentIndex(r[u"EMPSTATE"].isNull() ? -1 : r[u"EMPSTATE"].toBool() ? 0 : 1);
        const QDate inDate = r[u"EMPINDATE"].toDate();
        // A null or invalid stored date shows today's date instead.
        dtInDate->setDate(inDate.isValid() ? inDate : QDate::currentDate());
        edtPhone->setText(r[u"EMPPHONE"].toString().trimmed());
        edtAddr->setText(r[u"EMPADDR"].toString().trimmed());
        // The department is shown as code-and-name text. inputs() later reads the id back from the
        // text before ')'.
        edtClass->setText(dm_.GetZlClassCodeAndName(kClassTable, static_cast<int>(r[u"CLASSID"].toInt())));
        memNote->setPlainText(r[u"EMPNOTE"].toString());
        const QString name = r[u"EMPNAME"].toString().trimmed();
        // Ticked only when the stored default handler matches this employee's non-empty trimmed
        // name.
        chkDefault->setChecked(!name.isEmpty() && appContext().settings.defaultEmp.trimmed() == name);
    }
    edtName->setFocus();
    applyListCaptions();
    uiHost().runModal(*this);
}

// Saves the choice as the running default. A failure is reported, but the field is still switched,
// so the dialog follows the click either way.
void TfrmEditEmployee::autoCodeClicked(bool checked)
{
    try {
        RunningDefaults::setAutoEmployeeCode(appContext(), checked);
    } catch (const std::exception& e) {
        ShowError(errorText(e));
    }
    edtCode->setEnabled(!checked);
    if (checked)
        edtCode->setText(
            GetAutoCode(dm_, QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"), QStringLiteral("E")));
    else
        edtCode->clear();
}

// If the picker returns nothing, the department already shown is kept.
void TfrmEditEmployee::chooseClass()
{
    TfrmClassSelect picker(dm_, this);
    picker.ShowMe(kClassTable);
    if (!picker.GetClass().isEmpty())
        edtClass->setText(picker.GetClass());
}

bool TfrmEditEmployee::CheckInput()
{
    // Focus is moved only to an enabled field; the code field is disabled while auto-coding is on.
    const auto refuse = [](const QString& text, QWidget* field) {
        ShowWarning(text);
        if (field && field->isEnabled())
            field->setFocus();
        return false;
    };
    if (edtCode->text().trimmed().isEmpty())
        return refuse(QStringLiteral("工号不能为空。"), edtCode);
    if (edtName->text().trimmed().isEmpty())
        return refuse(QStringLiteral("姓名不能为空。"), edtName);
    if (cbbSex->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("请选择性别。"), cbbSex);
    if (edtClass->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请选择所属分类。"), btnClass);
    if (cbbState->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("请选择职员状态。"), cbbState);
    // An automatic code is only shown here; the next free one is taken when
    // saving, so only a typed code can clash.
    if (FOpt == TOpType::otAdd && !chkAutoCode->isChecked()
        && dm_.HaveValue(QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"), edtCode->text().trimmed())) {
        edtCode->selectAll();
        return refuse(QStringLiteral("系统已存在相同的工号。"), edtCode);
    }
    return true;
}

// Collects the fields into a record; every text field except the short code is trimmed.
EmployeeRecord TfrmEditEmployee::inputs() const
{
    EmployeeRecord r;
    r.code = edtCode->text().trimmed();
    r.name = edtName->text().trimmed();
    r.sex = cbbSex->currentText().trimmed();
    r.phone = edtPhone->text().trimmed();
    r.addr = edtAddr->text().trimmed();
    r.inDate = dtInDate->date();
    r.note = memNote->toPlainText().trimmed();
    r.employed = cbbState->currentText() == kEmployed;
    // For example, the text "3)Sales" gives classId 3. Text with no number before ')' gives 0 from
    // toInt.
    r.classId = TextBefore(edtClass->text(), QStringLiteral(")")).toInt();
    r.imCode = edtIMCode->text();
    return r;
}

// Applies only when the box is ticked. It is then cleared so the next employee added in the same
// dialog does not take over the default.
void TfrmEditEmployee::applyDefaultHandler(const QString& name)
{
    if (!chkDefault->isChecked())
        return;
    try {
        RunningDefaults::setDefaultEmployee(appContext(), name);
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("提示：") + errorText(e));
    }
    chkDefault->setChecked(false);
}

bool TfrmEditEmployee::SaveNew()
{
    EmployeeRecord r = inputs();
    bool noCode = false; // the code service failed and has said so
    // Called only through EmployeeStore::insert, and only with auto-coding on. It records whether
    // the code service came back empty.
    const std::function<QString()> nextFree = [&] {
        // the next free code now, which may differ from the one shown
        const QString code =
            GetAutoCode(dm_, QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"), QStringLiteral("E"));
        noCode = code.isEmpty();
        return code;
    };
    try {
        // Passes an empty function when the code was typed, so the typed code in r is stored as it
        // is.
        const auto stored = EmployeeStore::insert(dm_.db(), r, appContext().op.name, NowText(),
                                                  chkAutoCode->isChecked() ? nextFree : std::function<QString()>());
        // An empty result means the record was not stored. The clash warning is skipped when the
        // code service failed, because it has already shown its own message.
        if (!stored) {
            // taken by another workstation since the check
            if (!noCode)
                ShowWarning(QStringLiteral("系统已存在相同的工号。"));
            return false;
        }
        // Takes the code that was actually stored, since it can differ from the one shown in the
        // dialog.
        r.code = *stored;
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("提示：") + errorText(e));
        return false;
    }
    // Counts every save, so savedCount() can report several employees added in one dialog session.
    ++saved_;
    applyDefaultHandler(r.name);
    return true;
}

// Finds the row by oldCode_, so the code itself may be changed. A false result and a unique-key
// violation both show the same "code taken" message.
bool TfrmEditEmployee::SaveEdit()
{
    const EmployeeRecord r = inputs();
    const QString taken = QStringLiteral("系统已存在相同工号，请重新输入。");
    try {
        if (!EmployeeStore::update(dm_.db(), oldCode_, r, appContext().op.name, NowText())) {
            ShowWarning(taken);
            return false;
        }
    } catch (const fb::Error& e) {
        if (e.isUniqueViolation())
            ShowWarning(taken);
        else
            ShowError(QStringLiteral("错误信息：") + e.message());
        return false;
    }
    // Keeps the new code so that a later save in the same session finds the row again.
    oldCode_ = r.code;
    ++saved_;
    applyDefaultHandler(r.name);
    return true;
}
