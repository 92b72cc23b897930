// The operator dialog: its fields, the order of its checks, adding and
// changing an operator, and the characters a password may hold.

#include "OperatorFixture.h"
#include "app/HintQuestions.h"
#include "app/Unit_EditUser.h"
#include "data/PasswordHash.h"
#include "framework/DataGrid.h"
#include "framework/Unit_SelectEmp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace admin_test;

namespace {

// The fixture supplies ui, t, and the row and column helpers used below.
class OperatorDialog : public OperatorTest {
protected:
    // Answers the employee picker with the employee `code`.
    void queuePick(const QString& code)
    {
        // Answers the next modal dialog, which must be a TfrmSelectEmp. It selects the row whose
        // EMPCODE matches and clicks select. If no row matches, the current row is left as it was.
        ui.queueModal([code](QDialog& d) {
            auto& picker = dynamic_cast<TfrmSelectEmp&>(d);
            for (int i = 0; i < picker.dataSet().rowCount(); ++i)
                if (picker.dataSet().row(i)[u"EMPCODE"].toString() == code)
                    picker.grid->setCurrentRow(i);
            picker.btnSelect->click();
            return true;
        });
    }

    // A state of -1 clears the selection of the state combo. The question goes in as edit text
    // because that combo is editable.
    static void fill(TfrmEditUser& d, const QString& password, const QString& password2, int state,
                     const QString& question, const QString& answer)
    {
        d.edtPassword->setText(password);
        d.edtPassword2->setText(password2);
        d.cbbState->setCurrentIndex(state);
        d.cbbQuestion->setEditText(question);
        d.edtAnswer->setText(answer);
    }

    // Sends the key press straight to the field with its text, the way typing does, so the field's
    // own key handling sees it.
    static void type(QWidget* field, Qt::Key key, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &press);
    }
};

TEST_F(OperatorDialog, FieldsAndCaptions)
{
    TfrmEditUser d(t.dm);
    d.AddRecord();
    EXPECT_EQ(d.windowTitle(), "新增操作员");
    EXPECT_EQ(d.Opt, TOpType::otAdd);
    EXPECT_EQ(d.edtUser->accessibleName(), "选择操作员");
    EXPECT_TRUE(d.edtUser->isReadOnly());
    EXPECT_EQ(d.edtPassword->accessibleName(), "输入密码");
    EXPECT_EQ(d.edtPassword2->accessibleName(), "再次输入密码");
    for (QLineEdit* p : {d.edtPassword, d.edtPassword2}) {
        EXPECT_EQ(p->echoMode(), QLineEdit::Password);
        // Both password fields are masked and capped at 20 characters.
        EXPECT_EQ(p->maxLength(), 20);
    }
    EXPECT_EQ(d.cbbState->accessibleName(), "使用状态");
    EXPECT_FALSE(d.cbbState->isEditable());
    EXPECT_EQ(d.cbbState->count(), 2);
    EXPECT_EQ(d.cbbState->itemText(0), "使用");
    EXPECT_EQ(d.cbbState->itemText(1), "停用");
    EXPECT_EQ(d.cbbQuestion->accessibleName(), "提示问题");
    EXPECT_TRUE(d.cbbQuestion->isEditable());
    // The question list matches kHintQuestions item for item.
    ASSERT_EQ(d.cbbQuestion->count(), kHintQuestions.size());
    EXPECT_EQ(d.cbbQuestion->itemText(9), "我的中学老师是谁");
    EXPECT_EQ(d.edtAnswer->accessibleName(), "问题答案");
    EXPECT_EQ(d.memNote->accessibleName(), "用户描述");
    EXPECT_EQ(d.lblNote->text(), "提示：提示问题、问题答案用于找回密码");
    EXPECT_EQ(d.btnSave->text(), "保存(&S)");
    EXPECT_EQ(d.btnClose->text(), "退出(&E)");
}

TEST_F(OperatorDialog, AddChecksInOrder)
{
    const QString q = "我的生日是多少";
    struct Case {
        QString code, name, password, password2;
        int state;
        QString question, answer;
        QString warning;
        const char* focus;
    };
    // The cases follow the order of the checks. Each one fixes the problem that stopped the one
    // before and trips the next check, so the warning and the focused widget show which check runs
    // first.
    const Case cases[] = {
        {"", "", "", "", -1, "", "", "操作员编码不能为空。", "btnClose"},
        {"E5", "  ", "", "", -1, "", "", "请选择操作员。", "edtUser"},
        {"E5", "孙七", "", "", -1, " ", "", "请输入密码提示问题，用于找回密码。", "cbbQuestion"},
        {"E5", "孙七", "", "", -1, q, " ", "请输入密码提示问题的回答，用于找回密码。", "edtAnswer"},
        {"E5", "孙七", "a1", "a2", -1, q, "x", "两次输入的用户密码不一致，请重新输入。", "edtPassword2"},
        {"E5", "孙七", " a1", "a1 ", -1, q, "x", "请选择该用户的状态。", "cbbState"},
        {"admin", "admin", "", "", 1, q, "x", "系统内置帐号，不能停用。", "cbbState"},
        {"admin", "admin", "", "", 0, q, "x", "该操作员的编号已经存在，请选择其它职员作为操作员。", "edtUser"},
        {"E1", "张三", "", "", 0, q, "x", "该操作员的编号已经存在，请选择其它职员作为操作员。", "edtUser"},
        {"ADMIN", "超级", "", "", 0, q, "x", "该名称为内置管理员账号，不能添加，请重新选择。", "edtUser"},
        {"E5", "管理员", "", "", 0, q, "x", "该名称为内置管理员账号，不能添加，请重新选择。", "edtUser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning.toStdString());
        TfrmEditUser d(t.dm);
        d.AddRecord();
        // The dialog is shown so that moving focus has an effect that can be checked.
        d.show();
        d.btnClose->setFocus();
        d.FCode = c.code;
        d.edtUser->setText(c.name);
        fill(d, c.password, c.password2, c.state, c.question, c.answer);
        d.btnSave->click();
        ui.expectWarning(c.warning);
        ui.expectNothingMore();
        EXPECT_NE(d.result(), QDialog::Accepted);
        ASSERT_NE(d.focusWidget(), nullptr);
        EXPECT_EQ(d.focusWidget()->objectName(), QString::fromLatin1(c.focus));
        if (QString::fromLatin1(c.focus) == "cbbQuestion") {
            // The question check also opens the list. It is closed so it does not stay open into
            // the next case.
            EXPECT_TRUE(d.cbbQuestion->view()->isVisible()); // the list opens
            d.cbbQuestion->hidePopup();
        }
    }
    // None of the refused cases wrote an operator or rights rows.
    EXPECT_EQ(operatorRows("E5"), 0);
    EXPECT_EQ(operatorRows("ADMIN"), 0);
    EXPECT_EQ(rightsRows("E5"), 0);
}

TEST_F(OperatorDialog, AddThroughTheEmployeePicker)
{
    TfrmEditUser d(t.dm);
    d.AddRecord();
    queuePick("E3");
    d.btnSelectEmp->click();
    EXPECT_EQ(d.FCode, "E3");
    EXPECT_EQ(d.edtUser->text(), "王五");
    // The answer's spaces are trimmed before it is hashed, as the check of "杭州" below shows.
    fill(d, "Pw_3", "Pw_3", 0, "我的家乡在那里", " 杭州 ");
    d.memNote->setPlainText(" 收银 ");
    d.btnSave->click();
    ui.expectInfo("添加操作员成功，请返回操作员管理界面分配权限。");
    ui.expectNothingMore();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(storedColumn("E3", "USERNAME"), "王五");
    // The note is stored trimmed.
    EXPECT_EQ(storedColumn("E3", "USERNOTE"), "收银");
    EXPECT_TRUE(PasswordHash::verify("Pw_3", storedColumn("E3", "USERPASSWORD")));
    EXPECT_TRUE(PasswordHash::verify("杭州", storedColumn("E3", "USERDAAN")));
    // The add writes one rights row per module in the catalogue.
    EXPECT_EQ(rightsRows("E3"), static_cast<qint64>(ModuleCatalogue::all().size()));

    // a cancelled picker changes nothing
    TfrmEditUser again(t.dm);
    again.AddRecord();
    // Returning false cancels the picker, which leaves both code and name empty.
    ui.queueModal([](QDialog&) { return false; });
    again.btnSelectEmp->click();
    EXPECT_EQ(again.FCode, "");
    EXPECT_EQ(again.edtUser->text(), "");
}

TEST_F(OperatorDialog, FailedAddLeavesNothingHalfWritten)
{
    // the rights rows of E4 cannot be written
    t.exec("ALTER TABLE ZLUSERMODULE ADD CONSTRAINT CK_TEST_NO_E4 CHECK (USERCODE <> 'E4')");
    TfrmEditUser d(t.dm);
    d.AddRecord();
    queuePick("E4");
    d.btnSelectEmp->click();
    fill(d, "", "", 0, "我的生日是多少", "x");
    d.btnSave->click();
    // The save first shows an info box whose text starts with "错误信息:" followed by the error
    // detail, then the error message.
    const auto detail = ui.takeMessage();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->kind, MessageKind::Info);
    EXPECT_EQ(detail->title, "友情提示");
    EXPECT_TRUE(detail->text.startsWith("错误信息:")) << detail->text.toStdString();
    EXPECT_GT(detail->text.size(), QString("错误信息:").size());
    ui.expectError("添加用户失败，请关闭该窗口重试。");
    ui.expectNothingMore();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(operatorRows("E4"), 0);
    EXPECT_EQ(rightsRows("E4"), 0);
}

TEST_F(OperatorDialog, EditShowsTheOperatorWithoutHisSecretsAndKeepsThemWhenLeftEmpty)
{
    t.exec("UPDATE ZLUSERINFO SET USERNOTE='老员工', USESTATE=0 WHERE USERCODE='E1'");
    const QString password = storedColumn("E1", "USERPASSWORD");
    const QString answer = storedColumn("E1", "USERDAAN");
    TfrmEditUser d(t.dm);
    ASSERT_TRUE(d.EditRecord("E1"));
    EXPECT_EQ(d.windowTitle(), "修改操作员");
    EXPECT_EQ(d.Opt, TOpType::otEdit);
    EXPECT_EQ(d.FCode, "E1");
    EXPECT_EQ(d.edtUser->text(), "张三");
    EXPECT_EQ(d.edtPassword->text(), "");
    EXPECT_EQ(d.edtPassword2->text(), "");
    // A stored USESTATE of 0 shows as 停用. Picking index 0 (使用) is stored as 1, as checked below.
    EXPECT_EQ(d.cbbState->currentText(), "停用");
    EXPECT_EQ(d.cbbQuestion->currentText(), "");
    EXPECT_EQ(d.edtAnswer->text(), "");
    EXPECT_EQ(d.memNote->toPlainText(), "老员工");

    // a new employee renames the operator; the code stays
    queuePick("E4");
    d.btnSelectEmp->click();
    EXPECT_EQ(d.FCode, "E1");
    EXPECT_EQ(d.edtUser->text(), "赵六");
    d.cbbState->setCurrentIndex(0);
    d.btnSave->click(); // no question or answer needed when editing
    ui.expectInfo("修改用户成功，请您记住该用户的新信息。");
    ui.expectNothingMore();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(storedColumn("E1", "USERNAME"), "赵六");
    EXPECT_EQ(storedColumn("E1", "USESTATE"), "1");
    // Empty password and answer fields keep the stored hashes as they were.
    EXPECT_EQ(storedColumn("E1", "USERPASSWORD"), password);
    EXPECT_EQ(storedColumn("E1", "USERDAAN"), answer);
    EXPECT_EQ(operatorRows("E4"), 0);

    TfrmEditUser next(t.dm);
    ASSERT_TRUE(next.EditRecord("E1"));
    fill(next, "New1", "New1", 0, "我的小学老师是谁", "王老师");
    next.btnSave->click();
    ui.expectInfo("修改用户成功，请您记住该用户的新信息。");
    EXPECT_TRUE(PasswordHash::verify("New1", storedColumn("E1", "USERPASSWORD")));
    EXPECT_EQ(storedColumn("E1", "USERWENTI"), "我的小学老师是谁");
    EXPECT_TRUE(PasswordHash::verify("王老师", storedColumn("E1", "USERDAAN")));
}

TEST_F(OperatorDialog, EditRefusalsAndFailure)
{
    struct Case {
        const char* code;
        QString password, password2;
        int state;
        QString warning;
    };
    // Editing runs the mismatch, state and built-in checks, but no question or answer check.
    const Case cases[] = {
        {"E1", "a", "", 0, "两次输入的用户密码不一致，请重新输入。"},
        {"E1", "", "", -1, "请选择该用户的状态。"},
        {"admin", "", "", 1, "系统内置帐号，不能停用。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning.toStdString());
        TfrmEditUser d(t.dm);
        ASSERT_TRUE(d.EditRecord(c.code));
        fill(d, c.password, c.password2, c.state, "", "");
        d.btnSave->click();
        ui.expectWarning(c.warning);
        ui.expectNothingMore();
        EXPECT_NE(d.result(), QDialog::Accepted);
    }
    // The refused admin edit left admin enabled.
    EXPECT_EQ(storedColumn("admin", "USESTATE"), "1");

    // the name of another operator, or an operator removed meanwhile
    TfrmEditUser taken(t.dm);
    ASSERT_TRUE(taken.EditRecord("E1"));
    // Using another operator's name fails the save, and the stored name is unchanged.
    taken.edtUser->setText("李四");
    taken.btnSave->click();
    ui.expectError("修改用户失败，请关闭该窗口重试");
    EXPECT_EQ(storedColumn("E1", "USERNAME"), "张三");

    TfrmEditUser gone(t.dm);
    ASSERT_TRUE(gone.EditRecord("E2"));
    // E2 is deleted while its dialog is still open, so the save finds no row to change.
    OperatorAdmin::deleteOperator(t.dm, "E2");
    gone.btnSave->click();
    ui.expectError("修改用户失败，请关闭该窗口重试");
    EXPECT_EQ(operatorRows("E2"), 0);
    ui.expectNothingMore();
}

TEST_F(OperatorDialog, PasswordFieldsRefuseOtherCharacters)
{
    TfrmEditUser d(t.dm);
    d.AddRecord();
    // Letters, digits and ! . _ ~ are accepted. Space, #, a non-ASCII character and - are each
    // refused with a warning, and the text stays as it was.
    for (QLineEdit* field : {d.edtPassword, d.edtPassword2}) {
        type(field, Qt::Key_A, "a");
        type(field, Qt::Key_1, "1");
        type(field, Qt::Key_Exclam, "!");
        type(field, Qt::Key_Period, ".");
        type(field, Qt::Key_Underscore, "_");
        type(field, Qt::Key_AsciiTilde, "~");
        EXPECT_EQ(field->text(), "a1!._~");
        ui.expectNothingMore();
        for (const auto& [key, text] : {std::pair{Qt::Key_Space, " "},
                                        {Qt::Key_NumberSign, "#"},
                                        {Qt::Key_unknown, "中"},
                                        {Qt::Key_Minus, "-"}}) {
            type(field, key, QString::fromUtf8(text));
            ui.expectWarning("非法的密码字符。");
            EXPECT_EQ(field->text(), "a1!._~") << text;
        }
        // editing keys pass
        type(field, Qt::Key_Backspace, "\b");
        EXPECT_EQ(field->text(), "a1!._");
        // pasting text with a refused character is refused too
        field->selectAll();
        // insert() replaces the selection. Because "#" is refused, the whole insertion is rejected
        // and the text stays as it was.
        field->insert("ok#");
        ui.expectWarning("非法的密码字符。");
        EXPECT_EQ(field->text(), "a1!._");
        ui.expectNothingMore();
    }
}

} // namespace
