// The master-data list base on a small concrete list of warehouses: paging,
// keyword search, the rules of the pop-up menu and the double click, export
// and column settings.

#include "common/Common.h"
#include "common/WorkbookReader.h"
#include "data/ModuleCatalogue.h"
#include "framework/DataGrid.h"
#include "framework/DmScreens.h"
#include "framework/UnitBaseBaseInfoManager.h"
#include "framework/Unit_SetCol.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// A concrete list over ZLCKINFO whose edit and view only count their calls. Its constructor builds
// the search choices and then loads page 1.
class Warehouses : public TfrmBaseBaseInfoLeftManager {
public:
    explicit Warehouses(Tdm& dm) : TfrmBaseBaseInfoLeftManager(dm), data(QStringLiteral("SELECT * FROM ZLCKINFO"))
    {
        setObjectName(QStringLiteral("frmZlCkInfo"));
        setWindowTitle(QStringLiteral("仓库设置管理"));
        setDataSet(&data);
        dropDownFields();
        RefreshRecord(QString());
    }
    void RefreshRecord(const QString& AWhere) override
    {
        // An empty condition becomes WHERE 1=1. Everything from WHERE onwards is replaced each
        // time, and ORDER BY CKNAME keeps what each page holds stable.
        const QString where = AWhere.isEmpty() ? QStringLiteral(" WHERE 1=1 ") : AWhere;
        data.setSql(SqlBeforeWhere(data.sql()) + where + QStringLiteral(" ORDER BY CKNAME"));
        // Resetting before loading is why every refresh starts on page 1.
        ResetPage();
        loadPage();
    }
    void EditRecord() override { ++edits; }
    void ViewRecord() override { ++views; }
    // Gives the names of the rows on the current page only.
    QStringList names() const
    {
        QStringList out;
        for (const auto& r : data.rows())
            out << r[u"CKNAME"].toString();
        return out;
    }
    DataSet data;
    int edits = 0;
    int views = 0;

protected:
    // These two fields are the only search choices, each shown by its caption.
    void FillSearchFields(std::vector<TFieldObj>& fields) override
    {
        fields.push_back(searchField(QStringLiteral("ZLCKINFO"), QStringLiteral("CKNAME"), QStringLiteral("仓库名称")));
        fields.push_back(searchField(QStringLiteral("ZLCKINFO"), QStringLiteral("CKMAN"), QStringLiteral("负责人")));
    }
};

class MasterList : public ::testing::Test {
protected:
    MasterList()
    {
        // Seven warehouses at three per page make three pages, holding 3, 3 and 1 rows.
        for (int i = 1; i <= 7; ++i)
            t.exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, CKMAN) VALUES (:n, '张三')"),
                   {{"n", QStringLiteral("仓%1").arg(i)}});
        appContext().settings.iPageSize = 3;
    }
    ScriptedHost ui;
    TestDataModule t;
};

TEST_F(MasterList, PagingMovesOnePageAtATimeAndStopsAtTheLastPage)
{
    Warehouses w(t.dm);
    EXPECT_EQ(w.names(), (QStringList{"仓1", "仓2", "仓3"}));
    EXPECT_EQ(w.lblCount->text(), QStringLiteral("当前3条"));
    EXPECT_EQ(w.lblTotal->text(), QStringLiteral("共 7 条，第 1/3 页"));
    EXPECT_EQ(w.lblPageSize->text(), QStringLiteral("每页3条"));
    w.btnPrior->click(); // nothing before page 1
    EXPECT_EQ(w.lblPage->text(), QStringLiteral("第1页"));
    w.btnNext->click();
    w.btnNext->click();
    EXPECT_EQ(w.names(), (QStringList{"仓7"}));
    EXPECT_EQ(w.lblTotal->text(), QStringLiteral("共 7 条，第 3/3 页"));
    w.btnNext->click(); // the last page is the last
    EXPECT_EQ(w.lblPage->text(), QStringLiteral("第3页"));
    EXPECT_EQ(w.names(), (QStringList{"仓7"}));
    w.btnPrior->click();
    EXPECT_EQ(w.names(), (QStringList{"仓4", "仓5", "仓6"}));
    w.RefreshRecord(QString()); // every refresh starts at page 1
    EXPECT_EQ(w.lblPage->text(), QStringLiteral("第1页"));
    EXPECT_EQ(w.lblTotal->text(), QStringLiteral("共 7 条，第 1/3 页"));
}

TEST_F(MasterList, AFailedRefreshCountsNoRows)
{
    Warehouses w(t.dm);
    EXPECT_EQ(w.lblCount->text(), QStringLiteral("当前3条"));
    // A condition naming a missing column makes the query fail. The database error is shown, and
    // the list is left empty with a count of 0.
    w.RefreshRecord(QStringLiteral(" WHERE NO_SUCH_COLUMN=1 "));
    ui.expectErrorStartingWith(QStringLiteral("Dynamic SQL Error"));
    EXPECT_TRUE(w.names().isEmpty());
    EXPECT_EQ(w.lblCount->text(), QStringLiteral("当前0条"));
}

TEST_F(MasterList, KeywordSearchTakesQuotesLiterally)
{
    t.exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, CKMAN) VALUES ('O''Neil仓', '李四')"));
    Warehouses w(t.dm);
    // No field is chosen at first, so this search only asks for one.
    w.btnSearch->click();
    ui.expectInfo(QStringLiteral("请选择查询字段。"));
    ASSERT_EQ(w.cbbField->count(), 2);
    EXPECT_EQ(w.cbbField->itemText(0), QStringLiteral("仓库名称"));
    w.cbbField->setCurrentIndex(0);
    // The quote in O'N is taken as a plain character: a partial match finds O'Neil仓, while an
    // exact match finds nothing.
    w.edtKey->setText(QStringLiteral("O'N"));
    w.btnSearch->click();
    EXPECT_EQ(w.names(), QStringList{QStringLiteral("O'Neil仓")});
    w.chkExact->setChecked(true);
    w.btnSearch->click();
    EXPECT_TRUE(w.names().isEmpty());
    w.edtKey->clear(); // an empty key lists everything again
    w.btnSearch->click();
    // There are eight warehouses now, but only the first page of three is loaded.
    EXPECT_EQ(w.names().size(), 3);
    ui.expectNothingMore();
}

TEST_F(MasterList, ADisabledOrHiddenButtonBlocksItsMenuItemAndTheDoubleClick)
{
    Warehouses w(t.dm);
    // With its button usable, a double click calls EditRecord.
    emit w.grid->rowDoubleClicked(0);
    EXPECT_EQ(w.edits, 1);
    for (QAction* a : w.popup->actions())
        if (a->text() == QStringLiteral("查看记录"))
            a->trigger(); // its button is hidden on master-data lists
    EXPECT_EQ(w.views, 0);

    // a right denied by the operator's rights
    const auto& all = ModuleCatalogue::all();
    // Grants every module except btnEdit to E1, then applies those rights to this list through
    // mmCkInfo.
    for (const auto& m : all)
        t.exec(QStringLiteral("INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, IFFORM, CANPOP) "
                              "VALUES ('E1', :k, :u, :n, :f, :p)"),
               {{"k", m.mainKey},
                {"u", m.upKey},
                {"n", m.enName},
                {"f", m.ifForm},
                {"p", m.enName == QLatin1String("btnEdit") ? 0 : 1}});
    appContext().op = {QStringLiteral("张三"), QStringLiteral("E1"), QString()};
    t.dm.loadRights();
    ModuleIfTrue(t.dm, QStringLiteral("mmCkInfo"), &w);
    EXPECT_FALSE(w.btnEdit->isEnabled());
    emit w.grid->rowDoubleClicked(0);
    for (QAction* a : w.popup->actions())
        if (a->text() == QStringLiteral("修改记录"))
            a->trigger();
    // With btnEdit disabled, neither the double click nor the 修改记录 item reaches EditRecord.
    EXPECT_EQ(w.edits, 1);
}

TEST_F(MasterList, ExportWritesTheGridAndAsksToOpenIt)
{
    Warehouses w(t.dm);
    const QString file = t.folder.path() + QStringLiteral("仓库");
    QString opened;
    // openFile is a static hook. Here it captures the path, and at the end it is set back to a
    // no-op.
    TfrmBaseManager::openFile = [&](const QString& f) { opened = f; };

    // The host answers the save dialog with file and the open question with yes.
    ui.queueFile(file).queueYes();
    w.btnExport->click();
    ui.expectQuestion(QStringLiteral("文件已经成功导出，是否现在打开该文件？"));
    // .xlsx is added to the chosen name.
    EXPECT_EQ(opened, file + QStringLiteral(".xlsx"));
    EXPECT_TRUE(ui.requests().front().startsWith(QStringLiteral("askSaveFile:导出EXCEL|Excel文件类型|*.xlsx")));
    const auto sheet = ReadFirstSheet(file + QStringLiteral(".xlsx"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->name, QStringLiteral("CKSZGL"));
    ASSERT_EQ(sheet->rows.size(), 4u); // titles and the page's three rows
    // The sheet row is indexed by the column's visual position in the grid.
    EXPECT_EQ(sheet->rows[1][w.grid->visualIndex(w.grid->columnIndex(u"CKNAME"))].text, QStringLiteral("仓1"));

    ui.queueFile(file + QStringLiteral(".xlsx"));
    w.btnExport->click();
    // Choosing a file that already exists is refused with a warning.
    ui.expectWarning(QStringLiteral("该文件名已经存在了，请输入其它的文件名。"));

    // An empty result leaves nothing to export.
    w.data.setSql(QStringLiteral("SELECT * FROM ZLCKINFO WHERE 1=0"));
    w.loadPage();
    w.btnExport->click();
    ui.expectWarning(QStringLiteral("没有数据可导出。"));
    TfrmBaseManager::openFile = [](const QString&) {};
}

TEST_F(MasterList, ColumnSettingsHideAtOnceAndStoreCaptionsForTheNextOpening)
{
    Warehouses w(t.dm);
    const int man = w.grid->columnIndex(u"CKMAN");
    // Inside the column-settings dialog, column 2 holds the field name and column 0 its check box.
    // CKMAN is unchecked and made current, renamed through the queued text, and saved after a yes.
    ui.queueModal([&](QDialog& d) {
        auto& set = dynamic_cast<TfrmSetCol&>(d);
        EXPECT_FALSE(set.btnRename->isHidden());
        for (int row = 0; row < set.list->rowCount(); ++row) {
            if (set.list->item(row, 2)->text() == QStringLiteral("CKMAN")) {
                set.list->item(row, 0)->setCheckState(Qt::Unchecked);
                set.list->setCurrentCell(row, 1);
            }
        }
        ui.queueText(QStringLiteral(" 库管员 "));
        set.btnRename->click();
        ui.queueYes();
        set.btnSave->click();
        return true;
    });
    w.showColumnSettings();
    ui.expectQuestion(QStringLiteral("确定要设置当前的列参数吗？"));
    ui.expectInfo(QStringLiteral("设置成功,下次进入该窗口后生效。"));
    // Hiding takes effect at once, while the new caption is stored, trimmed, in SYSFIELDINFO.
    EXPECT_FALSE(w.grid->isColumnVisible(man));
    EXPECT_EQ(
        t.scalar(QStringLiteral("SELECT SHOWNAME FROM SYSFIELDINFO WHERE FTABLENAME='ZLCKINFO' AND FFIELDNAME='CKMAN'"))
            .toString(),
        QStringLiteral("库管员"));
    EXPECT_EQ(t.dm.GetFieldInfoOnlyOne(QStringLiteral("负责人"),
                                       QStringLiteral("FTABLENAME='ZLCKINFO' AND FFIELDNAME='CKMAN'")),
              QStringLiteral("库管员"));

    // the hidden column stays hidden after the screen is closed and opened
    // again; the new caption shows then
    w.close();
    Warehouses reopened(t.dm);
    // On the reopened list, these two calls apply the stored column settings and captions.
    GetDBGridCol(t.dm, reopened.objectName(), *reopened.grid);
    GetFieldInfo(t.dm, *reopened.grid, QStringLiteral("FTABLENAME='ZLCKINFO'"));
    EXPECT_FALSE(reopened.grid->isColumnVisible(reopened.grid->columnIndex(u"CKMAN")));
    EXPECT_EQ(reopened.grid->columnTitle(reopened.grid->columnIndex(u"CKMAN")), QStringLiteral("库管员"));

    // screens whose captions cannot be renamed
    for (const char* name : {"frmsxsk", "frmBankDetail", "frmInitGetMoney"})
        EXPECT_TRUE(TfrmSetCol::renamingRefused(QString::fromLatin1(name))) << name;
    // flagFor gives SXCH for frmSXCH and nothing for frmZlCkInfo.
    EXPECT_EQ(TfrmSetCol::flagFor(QStringLiteral("frmSXCH")), QStringLiteral("SXCH"));
    EXPECT_EQ(TfrmSetCol::flagFor(QStringLiteral("frmZlCkInfo")), QString());
    // baseTable gives the table named after FROM, in upper case.
    EXPECT_EQ(TfrmSetCol::baseTable(QStringLiteral("select a.* from ZlSpInfo a where 1=1")),
              QStringLiteral("ZLSPINFO"));
}

} // namespace
