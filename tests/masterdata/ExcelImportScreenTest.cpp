// The spreadsheet import screen as the user drives it, for each kind of
// record: load, the guessed mapping, the required choices, import, and the
// list that opened it reloading.

#include "GoodsTestData.h"
#include "common/WorkbookWriter.h"
#include "framework/FormWidgets.h"
#include "framework/UnitBaseManagerForm.h"
#include "framework/Unit_ClassSelect.h"
#include "masterdata/ImportScreens.h"
#include "masterdata/Unit_ExcelImport.h"
#include "masterdata/Unit_ZlSp.h"
#include "support/ScriptedHost.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using ImportKinds::Record;

// Prices are shown with two decimals and counts with none, the operator is 张三, and the goods,
// partner and employee class tables all get the same categories, so one category text serves every
// kind of record.
class ExcelImportScreen : public ::testing::Test {
protected:
    ExcelImportScreen()
    {
        appContext().settings.priceSet = QStringLiteral("0.00");
        appContext().settings.countSet = QStringLiteral("0.");
        appContext().op.name = QStringLiteral("张三");
        for (const char* table : {"ZLSPCLASS", "ZLCUSTOMCLASS", "ZLEMPLOYEECLASS"})
            GoodsTestData::addClasses(t, QString::fromLatin1(table));
    }
    // A workbook in the test's program folder with these captions and rows.
    QString workbook(const QString& name, const QStringList& headers, const std::vector<QStringList>& rows)
    {
        // Each row becomes cells that hold only their text. The file path is the folder path
        // joined directly to the name, and a failed write is recorded, but the path is still
        // returned.
        TableSnapshot table;
        table.sheetName = QStringLiteral("Sheet1");
        table.headers = headers;
        for (const QStringList& r : rows) {
            std::vector<SnapshotCell> cells;
            for (const QString& text : r)
                cells.push_back({text, std::nullopt});
            table.rows.push_back(cells);
        }
        const QString file = t.folder.path() + name;
        EXPECT_TRUE(WriteWorkbook(file, table));
        return file;
    }
    // Puts the single "id)name" entry into the combo directly instead of going through the
    // category picker.
    static void chooseClass(TfrmExcelImport& f, const QString& idAndName)
    {
        f.cbbClass->clear();
        f.cbbClass->addItem(idAndName);
        f.cbbClass->setCurrentIndex(0);
    }
    int count(const char* table) { return int(t.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt()); }

    ScriptedHost ui;
    TestDataModule t;
};

TEST_F(ExcelImportScreen, EachKindImportsAGoodSheet)
{
    const struct {
        Record record;
        const char16_t* caption;
        const char* table;
        QStringList headers;
        const char* nameColumn;
    } cases[] = {
        {Record::Goods, u"从EXCEL中导入商品信息", "ZLSPINFO", {"商品编码", "商品名称", "预设入库价"}, "SPNAME"},
        {Record::Partner, u"往来单位信息导入", "ZLCUSTOM", {"编码", "名称", "联系电话"}, "CUSNAME"},
        {Record::Employee, u"职员信息导入", "ZLEMPLOYEE", {"工号", "姓名", "联系电话"}, "EMPNAME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        TfrmExcelImport f(t.dm, c.record);
        EXPECT_EQ(f.windowTitle(), QString::fromUtf16(c.caption));
        const QString file = workbook(QString::fromLatin1(c.table) + QStringLiteral(".xlsx"), c.headers,
                                      {{"A1", "可口可乐", "3"}, {"A2", "雪碧", "4"}, {"A3", "橙汁", "5"}});
        ASSERT_TRUE(f.loadFile(file));
        EXPECT_EQ(f.cbbSheet->count(), 1);
        ASSERT_TRUE(f.sheet());
        EXPECT_EQ(f.sheet()->rows.size(), 3u);
        // the captions map themselves
        EXPECT_EQ(f.columnCombo(f.kind().codeField().key)->currentText(), c.headers[0]);
        EXPECT_EQ(f.columnCombo(f.kind().nameField().key)->currentText(), c.headers[1]);

        // Every class table got the same categories in the fixture, so "2)碳酸" fits all three
        // kinds.
        chooseClass(f, QStringLiteral("2)碳酸"));
        const int before = count(c.table);
        f.btnImport->click();
        ui.expectInfo(QStringLiteral("本次导入操作已完成。共计已导入 3 条记录"));
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(count(c.table), before + 3);
        // The pinyin code is filled in during the import: 雪碧 becomes XB in each table's name
        // column.
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT IMCODE FROM %1 WHERE %2='雪碧'")
                               .arg(QLatin1String(c.table), QLatin1String(c.nameColumn)))
                      .toString(),
                  u"XB");
    }
    ui.expectNothingMore();
}

TEST_F(ExcelImportScreen, RequiredChoicesComeFirstAndBadFilesAreNamed)
{
    TfrmExcelToSp2 f(t.dm);
    // nothing loaded: the code column is the first thing asked for
    f.btnImport->click();
    ui.expectWarning(QStringLiteral("请选择商品编码对应的EXCEL列。"));

    const QString file =
        workbook(QStringLiteral("goods.xlsx"), {"商品编码", "商品名称"}, {{"G1", "可乐"}});
    ASSERT_TRUE(f.loadFile(file));
    f.btnImport->click();
    // Once the columns have mapped themselves, the missing category is the next refusal, and
    // nothing is imported.
    ui.expectWarning(QStringLiteral("请选择本次导入的分类，如果没有分类选择，请新建好对应的分类再导入。"));
    EXPECT_EQ(count("ZLSPINFO"), 0);

    // the category through its picker
    ui.queueModal([](QDialog& d) {
        EXPECT_NE(dynamic_cast<TfrmClassSelect*>(&d), nullptr);
        return false; // cancelled: nothing chosen
    });
    // Opening the combo opens the category picker; cancelling it leaves the category empty.
    f.cbbClass->showPopup();
    EXPECT_TRUE(f.cbbClass->currentText().isEmpty());

    const QString junk = t.folder.path() + QStringLiteral("junk.xlsx");
    QFile out(junk);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("this is not a workbook");
    out.close();
    // The file is not a workbook, so loading fails with an error message that begins with a fixed
    // prefix followed by the reason.
    EXPECT_FALSE(f.loadFile(junk));
    ui.expectErrorStartingWith(QStringLiteral("载入EXCEL文件错误："));
    ui.expectNothingMore();
}

TEST_F(ExcelImportScreen, TheTemplateOpensWithTheDesktop)
{
    QString opened;
    // openFile is static, so the previous value is kept and put back at the end.
    const auto previous = TfrmBaseManager::openFile;
    TfrmBaseManager::openFile = [&](const QString& file) { opened = file; };
    TfrmExcelToEmp2 f(t.dm);
    f.btnTemplate->click();
    const QString expected = t.folder.path() + QStringLiteral("Excel/") + f.kind().templateFile;
    // The expected path is the folder, then "Excel/", then the kind's template name. While the
    // file is missing, clicking only warns and opens nothing.
    ui.expectWarning(QStringLiteral("模板文件不存在：") + expected);
    QDir().mkpath(t.folder.path() + QStringLiteral("Excel"));
    workbook(QStringLiteral("Excel/") + f.kind().templateFile, {"工号", "姓名"}, {});
    f.btnTemplate->click();
    EXPECT_EQ(opened, expected);
    TfrmBaseManager::openFile = previous;
    ui.expectNothingMore();
}

TEST_F(ExcelImportScreen, TheGoodsListOpensItAndReloads)
{
    // Connects the goods list to its import screen; without it the import button stays disabled.
    // The page size of 50 leaves room for both imported rows on the first page.
    registerImportScreens();
    appContext().settings.iPageSize = 50;
    TfrmZlSp list(t.dm);
    ASSERT_TRUE(list.btnPrint->isEnabled());
    const QString file =
        workbook(QStringLiteral("goods.xlsx"), {"商品编码", "商品名称"}, {{"G1", "可乐"}, {"G2", "雪碧"}});
    ui.queueModal([&](QDialog& d) {
        auto& f = dynamic_cast<TfrmExcelImport&>(d);
        EXPECT_TRUE(f.loadFile(file));
        chooseClass(f, QStringLiteral("1)饮料"));
        f.btnImport->click();
        // Returning the dialog's result passes the import's acceptance on, and the list reloads
        // after it.
        return f.result() == QDialog::Accepted;
    });
    list.btnPrint->click();
    ui.expectInfo(QStringLiteral("本次导入操作已完成。共计已导入 2 条记录"));
    EXPECT_EQ(list.dataSet().rowCount(), 2) << "the list shows the new goods";
    // The static hook is reset so that lists in later tests have no import screen.
    TfrmZlSp::openImport = nullptr;
    ui.expectNothingMore();
}

} // namespace
