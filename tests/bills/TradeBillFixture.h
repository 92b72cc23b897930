/*
 * Sets up a trade-bill screen test on a real account set. The constructor clears the global
 * screen, print and picker registries, fixes the date and the display settings, then seeds data
 * through the TestDataModule: three warehouses, five goods, stock of G1 only, one customer and one
 * employee. The destructor clears the same registries again. Helpers drive an open screen through
 * ScriptedHost: a callback is queued with inScreen or pickNext before the call that opens the
 * dialog, and it runs when that dialog appears. The other helpers read back what a save or confirm
 * wrote: stored lines, header columns, stock quantities.
 */
#pragma once

// A trade-bill screen on a real account set: warehouses, five goods, stock of
// one, a customer and an employee, with the scripted host answering for the
// user.

#include "bills/BillScreens.h"
#include "bills/TradeBillForm.h"
#include "bills/Unit_SXCHBill.h"
#include "data/AppContext.h"
#include "data/ModuleCatalogue.h"
#include "data/fb/Transaction.h"
#include "framework/DataGrid.h"
#include "framework/PickerRegistry.h"
#include "framework/ScreenRegistry.h"
#include "framework/Unit_SelectSp.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace BillLines;

// The question asked after every successful save; tests answer it with queueYes to confirm or
// queueNo to leave the bill unconfirmed.
const QString kAskConfirm = QStringLiteral("单据保存成功，审核后单据正式生效，是否审核？");
const QString kIncomplete = QStringLiteral("表格中的商品资料填写不完整。如：数量、单价等商品信息");
const QString kTruncated =
    QStringLiteral("当前表格不足填充您所选择的商品，部份选择的商品行被载断，请在下一张单中录入。");

class TradeBillFixture : public ::testing::Test {
protected:
    TradeBillFixture()
    {
        // The registries are process-wide, so they are cleared both here and in the destructor;
        // otherwise one test's registrations would leak into the next.
        BillScreens::clear();
        ScreenRegistry::setPrintBill(nullptr);
        PickerRegistry::clear();
        // A fixed date, so anything the data module dates comes out the same on every run.
        t.dm.today = [] { return QDate(2024, 3, 15); };
        appContext().op.name = QStringLiteral("张三");
        SysSettings& s = appContext().settings;
        s.defaultEmp = QStringLiteral("李四");
        s.defaultCK = QStringLiteral("主仓库");
        // Prices and money show two decimals; the tests' cell texts such as "8.00" and "95.00"
        // depend on this.
        s.priceSet = QStringLiteral("0.00");
        s.countSet = QStringLiteral("0.");
        s.moneySet = QStringLiteral("0.00");
        s.iPageSize = 50;
        // 旧仓 is stored with CKSTATE false, while the other two warehouses are in use.
        for (const auto& [name, inUse] : {std::pair{"主仓库", true}, std::pair{"分仓", true}, std::pair{"旧仓", false}})
            t.exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (:n, :s)", {{"n", name}, {"s", inUse}});
        const struct {
            const char* code;
            const char* name;
            const char* sn;
            const char* in;
            const char* out;
        } goods[] = {{"G1", "钢笔", "6901", "8", "12.5"},
                     {"G2", "铅笔", "6902", "1", "2"},
                     {"G3", "毛笔", "6903", "5", "9"},
                     {"G4", "红笔", "6909", "1", "1.5"},
                     {"G5", "蓝笔", "6909", "1", "1.6"}};
        // All goods are active. G4 and G5 share the serial 6909, the same value given to both.
        for (const auto& g : goods)
            t.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPINPRICE, SPOUTPRICE, "
                   "SPNOTE, SPSTATE, IMCODE) VALUES (:c, :n, '标准', '支', :sn, '英雄', '黑', :i, :o, '', TRUE, '')",
                   {{"c", g.code},
                    {"n", g.name},
                    {"sn", g.sn},
                    {"i", Decimal::parse(QString::fromUtf8(g.in))},
                    {"o", Decimal::parse(QString::fromUtf8(g.out))}});
        // G1 is the only stocked goods: 10 at cost 7.5. The purchase test averages against this:
        // (10 × 7.5 + 95) ÷ 20 = 8.5.
        t.exec(
            "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES ('主仓库', 'G1', '钢笔', 10, 7.5)");
        t.exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSADDR, CUSPHONE, CUSMAN, CUSSTATE) "
               "VALUES ('C001', '客户甲', '东街1号', '555', '王五', TRUE)");
        // The employee name is stored with spaces around it, exactly as written.
        t.exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E01', ' 赵六 ', TRUE)");
    }
    ~TradeBillFixture() override
    {
        BillScreens::clear();
        ScreenRegistry::setPrintBill(nullptr);
        PickerRegistry::clear();
    }

    // What the user does while the screen is open.
    void inScreen(const std::function<void()>& body)
    {
        // The body runs when the next modal dialog opens, which tests trigger with AddRecord after
        // the call. Any state the test needs afterwards has to be captured inside the body.
        ui.queueModal([body](QDialog&) {
            body();
            return false;
        });
    }
    // The next goods picker chooses these goods.
    void pickNext(const QStringList& codes)
    {
        ui.queueModal([codes](QDialog& d) {
            // The cast throws if the dialog that opens is not the goods picker, so queue this only
            // right before the action that opens that picker.
            auto& p = dynamic_cast<TfrmSelectSp&>(d);
            std::vector<int> rows;
            for (int r = 0; r < p.dataSet().rowCount(); ++r)
                if (codes.contains(p.dataSet().row(r)[u"SPCODE"].toString()))
                    rows.push_back(r);
            // Selects every dataset row whose SPCODE is listed, in dataset order, then presses
            // select as a user would.
            p.grid->setSelectedRows(rows);
            p.selectClicked();
            return true;
        });
    }
    Goods goods(const QString& code)
    {
        fb::Transaction tr(t.db());
        // COALESCE gives goods without a 主仓库 stock row a quantity and cost of 0 instead of null.
        // queryOne is dereferenced without a check, so the code must exist.
        const auto row = fb::queryOne(tr,
                                      "SELECT a.*, COALESCE(b.spqty, 0) as spqty, COALESCE(b.spprice,0) as spprice "
                                      "FROM zlspinfo a left join stockinfo b on a.spcode=b.spcode and "
                                      "b.ckname='主仓库' WHERE a.SPCODE=:c",
                                      {{"c", code}});
        tr.commit();
        return Goods::fromRow(*row);
    }
    static void chooseCustomer(TfrmTradeBillForm& f) { f.edtCustom->setText(QStringLiteral("C001)客户甲")); }
    // Goods `code` on line `row`, `qty` of them.
    void line(TfrmTradeBillForm& f, int row, const QString& code, const QString& qty)
    {
        // Clicking the code cell first makes it the current row, so FillSpToGrid fills that row. A
        // failed ASSERT only returns from this helper; the test itself carries on.
        f.clickCell(row, ColCode);
        f.FillSpToGrid({goods(code)}, f.billType(), QStringLiteral("主仓库"));
        ASSERT_TRUE(f.typeCell(row, ColQty, qty));
    }
    // A saved, unconfirmed bill of these lines (code, quantity).
    QString savedBill(const std::vector<std::pair<QString, QString>>& lines)
    {
        TfrmSXCHBill f(t.dm);
        QString code;
        inScreen([&] {
            chooseCustomer(f);
            for (size_t i = 0; i < lines.size(); ++i)
                line(f, static_cast<int>(i), lines[i].first, lines[i].second);
            // Answering No to the confirm question leaves the bill saved but unconfirmed. The
            // number is read inside the body while the screen is still open.
            ui.queueNo();
            f.btnSave->click();
            ui.expectQuestion(kAskConfirm);
            code = f.edtBillCode->text();
        });
        f.AddRecord();
        return code;
    }
    QString cell(TfrmBaseBillForm& f, int row, int column) { return f.grid->cellText(row, column); }
    QStringList stored(const QString& billCode, const char* column)
    {
        QStringList out;
        fb::Transaction tr(t.db());
        // ORDER BY SH keeps the lines in grid order. Decimals go through Decimal::toString, so
        // tests compare "10" rather than a formatted "10.00".
        for (const auto& r : fb::query(tr,
                                       QStringLiteral("SELECT %1 FROM BUSBILL_2 WHERE BILLCODE=:c ORDER BY SH")
                                           .arg(QString::fromLatin1(column)),
                                       {{"c", billCode}}))
            out << (r[0].kind() == fb::Value::Kind::Decimal ? r[0].toDecimal().toString() : r[0].toString());
        tr.commit();
        return out;
    }
    fb::Value header(const QString& billCode, const char* column)
    {
        // Only the bill code is bound. The column name is spliced into the SQL text, so it must be
        // a real BUSBILL column.
        return t.scalar(QStringLiteral("SELECT %1 FROM BUSBILL WHERE BILLCODE=:c").arg(QString::fromLatin1(column)),
                        {{"c", billCode}});
    }
    Decimal stock(const char* code)
    {
        return t.scalar("SELECT SPQTY FROM STOCKINFO WHERE CKNAME='主仓库' AND SPCODE=:c", {{"c", code}}).toDecimal();
    }
    // Operator E001 may use everything but the listed controls.
    void operatorWithout(const QStringList& denied)
    {
        // Rebuilds the rights table from the module catalogue: one row per module, with CANPOP 0
        // for each denied English name. loadRights must come after the inserts and the operator
        // change to see them.
        t.exec("DELETE FROM ZLUSERMODULE");
        for (const auto& m : ModuleCatalogue::all())
            t.exec("INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
                   "VALUES ('E001', :k, :u, :en, :ch, :f, :p)",
                   {{"k", m.mainKey},
                    {"u", m.upKey},
                    {"en", m.enName},
                    {"ch", m.chName},
                    {"f", m.ifForm},
                    {"p", denied.contains(m.enName) ? 0 : 1}});
        appContext().op.code = QStringLiteral("E001");
        t.dm.loadRights();
    }

    ScriptedHost ui;
    TestDataModule t;
};
