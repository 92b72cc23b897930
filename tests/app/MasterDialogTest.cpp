// The master-data dialog cycle on a small concrete dialog over the goods
// table.

#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "framework/FormRoutines.h"
#include "framework/UnitBaseBaseInfoInputForm.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A minimal dialog over ZLSPINFO. The base supplies edtCode, the buttons and FOpt and calls these
// overrides; this class adds three fields and counts CheckInput calls in checks.
// AutomaticCodesOnlyWhereTheSettingSaysSo shows that the base decides automatic codes from this
// object name together with autoSpCode.
class GoodsDialog : public TfrmBaseBaseInfoInput {
public:
    explicit GoodsDialog(Tdm& dm) : TfrmBaseBaseInfoInput(dm)
    {
        setObjectName(QStringLiteral("frmEditSp"));
        edtName = new QLineEdit(this);
        addField(QStringLiteral("商品名称："), edtName);
        memNote = new QPlainTextEdit(this);
        addField(QStringLiteral("备注："), memNote);
        date = new QDateEdit(QDate(2000, 1, 1), this);
        addField(QStringLiteral("日期："), date);
    }
    QLineEdit* edtName;
    QPlainTextEdit* memNote;
    QDateEdit* date;
    int checks = 0;

protected:
    bool CheckInput() override
    {
        ++checks;
        // Only a blank or space-only name is refused, with a warning; returning false stops the
        // save.
        if (edtName->text().trimmed().isEmpty()) {
            ShowWarning(QStringLiteral("商品名称不能为空。"));
            return false;
        }
        return true;
    }
    bool SaveNew() override
    {
        // The commit only follows a successful insert. An insert that fails, such as a repeated
        // code S00001, throws before the commit, and the base reports the error.
        fb::Transaction tr(dm_.db());
        fb::execute(tr, QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES (:c, :n)"),
                    {{"c", edtCode->text().trimmed()}, {"n", edtName->text().trimmed()}});
        tr.commit();
        return true;
    }
    bool SaveEdit() override
    {
        fb::Transaction tr(dm_.db());
        const qint64 n = fb::execute(tr, QStringLiteral("UPDATE ZLSPINFO SET SPNAME=:n WHERE SPCODE=:c"),
                                     {{"c", edtCode->text().trimmed()}, {"n", edtName->text().trimmed()}});
        // An update that matched no row is turned into an error, so a wrong code such as S9 is
        // reported as a failure instead of passing as saved.
        if (n != 1)
            throw fb::Error(QStringLiteral("没有这个商品。"));
        tr.commit();
        return true;
    }
};

class MasterDialog : public ::testing::Test {
protected:
    ScriptedHost ui;
    TestDataModule t;
};

TEST_F(MasterDialog, SavingANewRecordKeepsTheDialogOpenWithTheNextCode)
{
    GoodsDialog d(t.dm);
    d.AddRecord();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("新增记录"));
    EXPECT_FALSE(d.btnAdd->isEnabled());
    // On the empty goods table the first automatic code is S00001.
    d.newClicked();
    EXPECT_EQ(d.edtCode->text(), QStringLiteral("S00001"));

    d.btnSave->click(); // the dialog's own check stops it
    ui.expectWarning(QStringLiteral("商品名称不能为空。"));
    d.edtName->setText(QStringLiteral("可乐"));
    d.memNote->setPlainText(QStringLiteral("冰镇"));
    d.btnSave->click();
    // Saving a new record keeps the dialog in add mode, moves on to the next code and clears the
    // typed fields, with the date reset to today.
    ui.expectInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
    EXPECT_EQ(d.edtCode->text(), QStringLiteral("S00002"));
    EXPECT_TRUE(d.edtName->text().isEmpty());
    EXPECT_TRUE(d.memNote->toPlainText().isEmpty());
    EXPECT_EQ(d.date->date(), QDate::currentDate());
    EXPECT_EQ(d.FOpt, TOpType::otAdd);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT SPNAME FROM ZLSPINFO WHERE SPCODE='S00001'")).toString(),
              QStringLiteral("可乐"));

    // a failing insert keeps what was typed
    d.edtCode->setText(QStringLiteral("S00001"));
    d.edtName->setText(QStringLiteral("雪碧"));
    d.btnSave->click();
    // The base shows the save error with its prefix and leaves the typed name in place.
    ui.expectErrorStartingWith(QStringLiteral("保存失败，错误信息："));
    EXPECT_EQ(d.edtName->text(), QStringLiteral("雪碧"));
}

TEST_F(MasterDialog, SavingAnEditClosesTheDialog)
{
    t.exec(QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('S1', '旧名')"));
    GoodsDialog d(t.dm);
    // Edit mode with S1 loaded; the add button stays off while editing.
    d.EditRecord(QStringLiteral("S1"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("修改记录"));
    EXPECT_FALSE(d.btnAdd->isEnabled());
    d.edtCode->setText(QStringLiteral("S9"));
    d.edtName->setText(QStringLiteral("新名"));
    d.btnSave->click();
    ui.expectErrorStartingWith(QStringLiteral("修改失败，错误信息："));
    // A failed edit leaves the dialog open and not accepted.
    EXPECT_NE(d.result(), QDialog::Accepted);
    d.edtCode->setText(QStringLiteral("S1"));
    d.btnSave->click();
    ui.expectInfo(QStringLiteral("保存成功，即将关闭该窗口。"));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT SPNAME FROM ZLSPINFO WHERE SPCODE='S1'")).toString(),
              QStringLiteral("新名"));
}

TEST_F(MasterDialog, ViewingShowsOnlyAndRefusesToSave)
{
    GoodsDialog d(t.dm);
    // S1 does not exist in this test's table; view mode disables the inputs and saving all the
    // same.
    d.ViewRecord(QStringLiteral("S1"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("查看记录"));
    EXPECT_FALSE(d.edtName->isEnabled());
    EXPECT_FALSE(d.btnSave->isEnabled());
    EXPECT_TRUE(d.btnClose->isEnabled());
    d.edtName->setText(QStringLiteral("x"));
    // saveClicked is called directly because the button is disabled; the base still refuses to
    // save outside add or edit mode.
    d.saveClicked();
    ui.expectError(QStringLiteral("保存失败，不是新增或修改状态。"));
}

TEST_F(MasterDialog, AutomaticCodesOnlyWhereTheSettingSaysSo)
{
    // With autoSpCode 0, no code is filled in.
    appContext().settings.autoSpCode = 0;
    GoodsDialog d(t.dm);
    d.AddRecord();
    d.newClicked();
    EXPECT_TRUE(d.edtCode->text().isEmpty());
    appContext().settings.autoSpCode = 1;
    d.setObjectName(QStringLiteral("frmEditCkInfo")); // warehouses have no automatic code
    d.newClicked();
    EXPECT_TRUE(d.edtCode->text().isEmpty());
}

} // namespace
