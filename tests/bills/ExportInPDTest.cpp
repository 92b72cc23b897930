// "盘点机数据导入": counting-device files gathered in a grid for the stock
// count bill.

#include "bills/Unit_ExportInPD.h"
#include "data/AppContext.h"
#include "support/ScriptedHost.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The exact request text the dialog's file prompt is expected to hand to the ScriptedHost. It is
// compared with the last recorded request.
const QString kFileRequest = QStringLiteral("askOpenFile:导入TXT文件|txt文本文件|*.txt");

// Each test gets a temporary directory for input files, a ScriptedHost that queues answers and
// records messages, and the global count format pinned to "0.00". TearDown restores the format so
// it does not leak into other tests.
class ExportInPDTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        countSetBefore = appContext().settings.countSet;
        appContext().settings.countSet = QStringLiteral("0.00");
    }
    void TearDown() override { appContext().settings.countSet = countSetBefore; }

    // Writes the bytes and returns the path. A failed open is only a non-fatal expectation, so the
    // path is still returned.
    QString file(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Cells that never got an item read as an empty string, so untouched rows compare equal to
    // QString().
    static QString text(const TfrmExportInPD& dlg, int row, int column)
    {
        const QTableWidgetItem* item = dlg.strGrid->item(row, column);
        return item ? item->text() : QString();
    }
    // Stands in for typing by putting new items straight into columns 0 and 1 of the row.
    static void type(TfrmExportInPD& dlg, int row, const QString& barcode, const QString& qty)
    {
        dlg.strGrid->setItem(row, 0, new QTableWidgetItem(barcode));
        dlg.strGrid->setItem(row, 1, new QTableWidgetItem(qty));
    }

    QTemporaryDir dir;
    QString countSetBefore;
    ScriptedHost ui;
};

} // namespace

TEST_F(ExportInPDTest, Layout)
{
    TfrmExportInPD dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("盘点机数据导入"));
    // 1000 rows, matching the per-import limit stated in the help text below.
    EXPECT_EQ(dlg.strGrid->rowCount(), 1000);
    ASSERT_EQ(dlg.strGrid->columnCount(), 2);
    EXPECT_EQ(dlg.strGrid->horizontalHeaderItem(0)->text(), QStringLiteral("条形码"));
    EXPECT_EQ(dlg.strGrid->horizontalHeaderItem(1)->text(), QStringLiteral("数量"));
    EXPECT_EQ(dlg.edtCount->text(), QStringLiteral("0"));
    EXPECT_TRUE(dlg.edtCount->isReadOnly());
    ASSERT_EQ(dlg.cbbSplit->count(), 2);
    EXPECT_EQ(dlg.cbbSplit->itemText(0), QStringLiteral("逗号"));
    EXPECT_EQ(dlg.cbbSplit->itemText(1), QStringLiteral("TAB制表符"));
    // No separator is selected at the start (-1), so the user has to pick one before importing.
    EXPECT_EQ(dlg.cbbSplit->currentIndex(), -1);
    EXPECT_FALSE(dlg.cbbSplit->isEditable());
    EXPECT_EQ(dlg.btnImport->text(), QStringLiteral("导入TXT文件"));
    EXPECT_EQ(dlg.btnCreate->text(), QStringLiteral("生成盘点"));
    EXPECT_EQ(dlg.btnClear->text(), QStringLiteral("清空表格"));
    for (const char* name : {"strGrid", "edtCount", "cbbSplit", "btnImport", "btnCreate", "btnClear"})
        EXPECT_NE(dlg.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    QStringList help;
    // Collects every QLabel named lblHelp in the order findChildren returns them.
    for (const QLabel* label : dlg.findChildren<QLabel*>(QStringLiteral("lblHelp")))
        help << label->text();
    EXPECT_EQ(help, QStringList({QStringLiteral("1.导入TXT文件，分成两列，即条码和数量，单次导入最多1000条"),
                                 QStringLiteral("2.导入文件后点生成盘点按钮即可把数据导入到盘点单中"),
                                 QStringLiteral("3.导入前请选择好条码与数量之间的分隔符，否则显示不正确")}));
    EXPECT_FALSE(dlg.taken());
    EXPECT_TRUE(dlg.counted().empty());
}

// With no separator chosen, import shows a hint and opens the combo's popup instead of asking for
// a file. hidePopup closes that popup before the dialog is destroyed.
TEST_F(ExportInPDTest, AsksForTheSeparatorFirst)
{
    TfrmExportInPD dlg;
    dlg.show();
    dlg.btnImport->click();
    ui.expectInfo(QStringLiteral("请选择条码与数量之间的分隔符"));
    ui.expectNothingMore();
    EXPECT_TRUE(dlg.cbbSplit->view()->isVisible());
    EXPECT_TRUE(ui.requests().empty()) << "no file was asked for";
    dlg.cbbSplit->hidePopup();
}

TEST_F(ExportInPDTest, ImportedFilesFillTheRowsAndTheCount)
{
    // Comma file with CRLF endings, a blank line and a negative quantity. The blank line is
    // skipped, so the count is 3, and quantities follow the "0.00" format: 5 becomes "5.00" and
    // 1.5 becomes "1.50".
    const QString first = file("a.txt", "6901,5\r\n6902,1.5\r\n\r\n6903,-2\r\n");
    const QString second = file("b.txt", "6904\t7\n6905\t8\n");
    TfrmExportInPD dlg;
    dlg.cbbSplit->setCurrentIndex(0);
    ui.queueFile(first);
    dlg.btnImport->click();
    EXPECT_EQ(ui.requests().back(), kFileRequest);
    EXPECT_EQ(dlg.edtCount->text(), QStringLiteral("3"));
    EXPECT_EQ(text(dlg, 0, 0), QStringLiteral("6901"));
    EXPECT_EQ(text(dlg, 0, 1), QStringLiteral("5.00"));
    EXPECT_EQ(text(dlg, 1, 1), QStringLiteral("1.50"));
    EXPECT_EQ(text(dlg, 2, 0), QStringLiteral("6903"));
    EXPECT_EQ(text(dlg, 2, 1), QStringLiteral("-2.00"));
    EXPECT_EQ(text(dlg, 3, 0), QString());

    // a second file goes below the first, whichever separator
    dlg.cbbSplit->setCurrentIndex(1);
    ui.queueFile(second);
    dlg.btnImport->click();
    EXPECT_EQ(dlg.edtCount->text(), QStringLiteral("5"));
    EXPECT_EQ(text(dlg, 3, 0), QStringLiteral("6904"));
    EXPECT_EQ(text(dlg, 4, 1), QStringLiteral("8.00"));

    // cancelled: nothing changes
    ui.queueCancel();
    dlg.btnImport->click();
    EXPECT_EQ(dlg.edtCount->text(), QStringLiteral("5"));
    // Row 5 is still empty, so nothing was appended.
    EXPECT_EQ(text(dlg, 5, 0), QString());

    // quantities in the count format of the settings
    appContext().settings.countSet = QStringLiteral("0.");
    ui.queueFile(second);
    dlg.btnImport->click();
    EXPECT_EQ(text(dlg, 5, 1), QStringLiteral("7"));
    EXPECT_EQ(dlg.edtCount->text(), QStringLiteral("7"));
    ui.expectNothingMore();
}

TEST_F(ExportInPDTest, ABadLineKeepsTheRowsBeforeItButNotTheCount)
{
    TfrmExportInPD dlg;
    dlg.cbbSplit->setCurrentIndex(0);
    ui.queueFile(file("good.txt", "6901,5\n"));
    dlg.btnImport->click();
    ui.queueFile(file("bad.txt", "6902,6\n6903,7\n6904,abc\n6905,9\n"));
    dlg.btnImport->click();
    ui.expectError(QStringLiteral("第3行的数量不是合法的数字：abc"));
    ui.expectNothingMore();
    EXPECT_EQ(dlg.edtCount->text(), QStringLiteral("1"));
    EXPECT_EQ(text(dlg, 1, 0), QStringLiteral("6902"));
    EXPECT_EQ(text(dlg, 2, 0), QStringLiteral("6903"));
    EXPECT_EQ(text(dlg, 3, 0), QString());

    // A path that does not exist gives an open error and leaves the count at 1.
    ui.queueFile(dir.filePath(QStringLiteral("missing.txt")));
    dlg.btnImport->click();
    ui.expectErrorStartingWith(QStringLiteral("无法打开文件“"));
    EXPECT_EQ(dlg.edtCount->text(), QStringLiteral("1"));
}

// Rows already typed in are skipped: 6901 goes to row 1 and 6902 to row 3, with T1 and T3 left
// untouched.
TEST_F(ExportInPDTest, FillsEmptyRowsOnlyAndSaysWhenFull)
{
    TfrmExportInPD dlg;
    dlg.cbbSplit->setCurrentIndex(0);
    type(dlg, 0, QStringLiteral("T1"), QStringLiteral("1"));
    type(dlg, 2, QStringLiteral("T3"), QStringLiteral("3"));
    ui.queueFile(file("a.txt", "6901,5\n6902,6\n"));
    dlg.btnImport->click();
    EXPECT_EQ(text(dlg, 0, 0), QStringLiteral("T1"));
    EXPECT_EQ(text(dlg, 1, 0), QStringLiteral("6901"));
    EXPECT_EQ(text(dlg, 2, 0), QStringLiteral("T3"));
    EXPECT_EQ(text(dlg, 3, 0), QStringLiteral("6902"));

    // the rest of the grid, then one line more than fits: dropped
    QByteArray many;
    // Rows 0–3 are taken, so B0…B995 fill the 996 free rows 4–999 and the rest of the file is
    // dropped silently. The count is 2 + 996 = 998, since typed rows are not counted.
    for (int i = 0; i < 1000; ++i)
        many += "B" + QByteArray::number(i) + ",1\n";
    ui.queueFile(file("many.txt", many));
    dlg.btnImport->click();
    EXPECT_EQ(text(dlg, 999, 0), QStringLiteral("B995"));
    EXPECT_EQ(dlg.edtCount->text(), QStringLiteral("998"));
    ui.expectNothingMore();

    // With every row filled, another click only shows the "full" notice. The request count taken
    // here proves no file prompt appeared.
    const std::size_t asked = ui.requests().size();
    dlg.btnImport->click();
    ui.expectInfo(QStringLiteral("表格已满，单次最多导入1000条。请先生成盘点或清空表格。"));
    ui.expectNothingMore();
    EXPECT_EQ(ui.requests().size(), asked) << "no further file was asked for";
}

TEST_F(ExportInPDTest, ClearingAsksFirst)
{
    TfrmExportInPD dlg;
    dlg.cbbSplit->setCurrentIndex(0);
    ui.queueFile(file("a.txt", "6901,5\n6902,6\n"));
    dlg.btnImport->click();

    // Answering No leaves the rows and the count as they were. Yes empties the grid, resets the
    // count to "0" and empties counted().
    ui.queueNo();
    dlg.btnClear->click();
    ui.expectQuestion(QStringLiteral("确定要清除表格中的数据吗？"));
    EXPECT_EQ(dlg.edtCount->text(), QStringLiteral("2"));
    EXPECT_EQ(text(dlg, 1, 0), QStringLiteral("6902"));

    ui.queueYes();
    dlg.btnClear->click();
    ui.expectQuestion(QStringLiteral("确定要清除表格中的数据吗？"));
    ui.expectNothingMore();
    EXPECT_EQ(dlg.edtCount->text(), QStringLiteral("0"));
    EXPECT_EQ(text(dlg, 0, 0), QString());
    EXPECT_EQ(text(dlg, 1, 1), QString());
    EXPECT_TRUE(dlg.counted().empty());
}

TEST_F(ExportInPDTest, CreatingChecksTheGridAsTyped)
{
    TfrmExportInPD dlg;
    // The queued handler runs while runModal shows the dialog, so the clicks below act on the
    // dialog during its modal loop.
    ui.queueModal([this](QDialog& d) {
        auto& dlg = static_cast<TfrmExportInPD&>(d);
        dlg.btnCreate->click();
        // An empty grid gives a hint and does not accept the dialog.
        ui.expectInfo(QStringLiteral("请导入盘点机的TXT文件数据。"));

        type(dlg, 0, QStringLiteral("6901"), QStringLiteral("5"));
        type(dlg, 1, QStringLiteral("6902"), QStringLiteral("x"));
        type(dlg, 3, QString(), QStringLiteral("9")); // no barcode: not counted
        dlg.btnCreate->click();
        // The row in the message is one-based (grid row 1 is "第2行"), and the current row is moved
        // to the offending row.
        ui.expectInfo(QStringLiteral("第2行的数量不是合法的数字"));
        EXPECT_EQ(dlg.strGrid->currentRow(), 1);

        type(dlg, 1, QStringLiteral("6902"), QString());
        dlg.btnCreate->click();
        // An empty quantity is rejected the same way as "x".
        ui.expectInfo(QStringLiteral("第2行的数量不是合法的数字"));
        EXPECT_FALSE(dlg.taken());

        // The padded barcode is accepted and stored trimmed. Row 3 has no barcode, so it is
        // skipped, and this click accepts the dialog.
        type(dlg, 1, QStringLiteral(" 6902 "), QStringLiteral("2.5"));
        type(dlg, 4, QStringLiteral("6905"), QStringLiteral("-1"));
        dlg.btnCreate->click();
        return false; // the dialog's own button decides
    });
    EXPECT_EQ(uiHost().runModal(dlg), QDialog::Accepted);
    ui.expectNothingMore();
    EXPECT_TRUE(dlg.taken());
    // Each entry keeps its one-based grid row, so grid rows 0, 1 and 4 become 1, 2 and 5. qtyText
    // is the text as typed, not reformatted.
    const auto counted = dlg.counted();
    ASSERT_EQ(counted.size(), 3u);
    EXPECT_EQ(counted[0].row, 1);
    EXPECT_EQ(counted[0].barcode, QStringLiteral("6901"));
    EXPECT_EQ(counted[0].qtyText, QStringLiteral("5"));
    EXPECT_EQ(counted[1].row, 2);
    EXPECT_EQ(counted[1].barcode, QStringLiteral("6902"));
    EXPECT_EQ(counted[1].qtyText, QStringLiteral("2.5"));
    EXPECT_EQ(counted[2].row, 5);
    EXPECT_EQ(counted[2].qtyText, QStringLiteral("-1"));
}
