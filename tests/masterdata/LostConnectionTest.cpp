// A database that cannot be reached while a dialog checks for an existing
// name or code: the user is told, the typed record stays, nothing ends.

#include "data/AppContext.h"
#include "masterdata/Unit_EditBank.h"
#include "masterdata/Unit_EditCkInfo.h"
#include "masterdata/Unit_EditEmployee.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(LostConnection, SavingANewRecordSaysSoAndKeepsTheDialog)
{
    ScriptedHost ui;
    // The data module supplies the database the dialogs check against.
    TestDataModule t;
    appContext().settings.autoEmpCode = 0;
    // Each case names the record kind, builds its dialog, types a complete record into it, and
    // reads back one typed field afterwards.
    const struct {
        const char* what;
        std::function<std::unique_ptr<TfrmBaseBaseInfoInput>()> make;
        std::function<void(TfrmBaseBaseInfoInput&)> fill;
        std::function<QString(TfrmBaseBaseInfoInput&)> typed;
    } cases[] = {
        {"warehouse", [&] { return std::make_unique<TfrmEditCkInfo>(t.dm); },
         [](TfrmBaseBaseInfoInput& b) {
             auto& d = dynamic_cast<TfrmEditCkInfo&>(b);
             d.edtCode->setText(QStringLiteral("总仓"));
             d.edtMan->setText(QStringLiteral("张三"));
             d.cbbState->setCurrentIndex(0);
         },
         [](TfrmBaseBaseInfoInput& b) { return dynamic_cast<TfrmEditCkInfo&>(b).edtMan->text(); }},
        {"account", [&] { return std::make_unique<TfrmEditBank>(t.dm); },
         [](TfrmBaseBaseInfoInput& b) {
             auto& d = dynamic_cast<TfrmEditBank&>(b);
             d.edtCode->setText(QStringLiteral("B1"));
             d.edtName->setText(QStringLiteral("现金"));
             d.cbbState->setCurrentIndex(0);
         },
         [](TfrmBaseBaseInfoInput& b) { return dynamic_cast<TfrmEditBank&>(b).edtName->text(); }},
        {"employee", [&] { return std::make_unique<TfrmEditEmployee>(t.dm); },
         [](TfrmBaseBaseInfoInput& b) {
             auto& d = dynamic_cast<TfrmEditEmployee&>(b);
             d.edtCode->setText(QStringLiteral("E1"));
             d.edtName->setText(QStringLiteral("张三"));
             d.cbbSex->setCurrentIndex(0);
             d.cbbState->setCurrentIndex(0);
             d.edtClass->setText(QStringLiteral("1)总部"));
         },
         [](TfrmBaseBaseInfoInput& b) { return dynamic_cast<TfrmEditEmployee&>(b).edtName->text(); }},
    };
    // This is the database file the data module uses. Renaming it away below makes any attempt to
    // attach again fail.
    const QString file = appContext().dataDir() + QStringLiteral("test.FDB");
    QTemporaryDir away;
    // The temporary directory only receives the file while a case runs, and it is removed when the
    // test ends.
    const QString moved = away.filePath(QStringLiteral("moved.FDB"));
    for (const auto& c : cases) {
        // The handler is queued before the dialog is made, because AddRecord opens the dialog
        // modally and the handler must be waiting for it.
        ui.queueModal([&](QDialog& dlg) {
            auto& d = dynamic_cast<TfrmBaseBaseInfoInput&>(dlg);
            c.fill(d);
            // the connection is gone and cannot be made again
            t.dm.db().detach();
            // Without the file, the save's check for an existing name or code cannot reach the
            // database at all.
            EXPECT_TRUE(QFile::rename(file, moved));
            d.btnSave->click();
            // The user gets an error message instead of the program ending.
            ui.expectErrorStartingWith(QStringLiteral("错误信息："));
            EXPECT_FALSE(c.typed(d).isEmpty()) << c.what << ": the typed record stays";
            // The file has to go back before the handler returns. Otherwise the rename at the
            // start of the next case would find no file to move.
            EXPECT_TRUE(QFile::rename(moved, file));
            // Returning false closes the dialog as cancelled, so nothing is saved after the
            // connection comes back.
            return false;
        });
        const auto dialog = c.make();
        dialog->AddRecord();
        // No message other than the expected error may be left over from this case.
        ui.expectNothingMore();
    }
}

} // namespace
