// The print screen "单据格式管理" over a real account set: the template list,
// maintenance, printing and the printed flag.

#include "ReportFixtures.h"
#include "reports/engine/ReportPrinting.h"
#include "reports/engine/Unit_ReportDesigner.h"
#include "reports/print/PrintReports.h"
#include "reports/print/ReportTemplates.h"
#include "reports/print/Unit_BillReport.h"
#include "reports/print/Unit_ImPortReport.h"
#include "support/ScriptedHost.h"
#include "support/TestDataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The printer name the install hook reports. When the settings name this printer, printing goes
// straight out without a dialog.
const QString kInstalled = QStringLiteral("前台打印机");

// A small bill template over the columns of BUSBILL and BUSBILL_2.
const QByteArray kBillXml = QByteArrayLiteral(
    "<HolmReport version=\"1\" name=\"送货单\">"
    "<Page paper=\"A5\" width=\"148\" height=\"210\" orientation=\"Landscape\" marginLeft=\"8\" marginTop=\"8\" "
    "marginRight=\"8\" marginBottom=\"8\"/>"
    "<Band kind=\"Master\" height=\"8\"><Text x=\"0\" y=\"0\" width=\"100\" height=\"6\">"
    "[CompanyName] [主表.\"BILLCODE\"] [主表.\"NOGET\"]</Text></Band>"
    "<Band kind=\"Detail\" height=\"6\"><Text x=\"0\" y=\"0\" width=\"80\" height=\"6\">"
    "[从表.\"SPNAME\"] [从表.\"SPQTY\"]</Text></Band>"
    "</HolmReport>");

// A one-band template whose only element shows `text`.
QByteArray templateShowing(const QString& text)
{
    // The text is HTML-escaped before it goes into the element, so quotes and angle brackets in an
    // expression keep the XML well formed.
    return QByteArrayLiteral("<HolmReport version=\"1\" name=\"单行\">"
                             "<Page paper=\"A5\" width=\"148\" height=\"210\"/>"
                             "<Band kind=\"Master\" height=\"8\"><Text x=\"0\" y=\"0\" width=\"100\" height=\"6\">")
           + text.toHtmlEscaped().toUtf8() + QByteArrayLiteral("</Text></Band></HolmReport>");
}

// How a message quotes a text: by its first 40 characters.
QString quotedStart(const QString& text)
{
    // Long texts are cut to 40 characters plus an ellipsis. A 20,000-bracket expression is quoted
    // as "[" followed by 39 "(" and "…".
    return text.size() > 40 ? text.left(40) + u'…' : text;
}

class BillReportScreen : public ::testing::Test {
protected:
    // Clearing REPORTS leaves each test exactly three templates, with 退货单 hidden, and one
    // unprinted bill XS-1 with one line. The hooks list a single installed printer and send any
    // print to a PDF in the temporary folder. The previous hooks are kept so TearDown can put them
    // back.
    void SetUp() override
    {
        t.exec(QStringLiteral("DELETE FROM REPORTS"));
        ReportTemplates::add(t.db(), TBillType::btSXCH, QStringLiteral("送货单"), kBillXml);
        ReportTemplates::add(t.db(), TBillType::btCKJH, QStringLiteral("进货单"), kBillXml);
        ReportTemplates::add(t.db(), TBillType::btSXTH, QStringLiteral("退货单"), kBillXml);
        ReportTemplates::setVisible(t.db(), QStringLiteral("退货单"), false);
        t.exec(QStringLiteral(
            "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, ISPRINT, YSMONEY) VALUES ('XS-1', 'XS', FALSE, 10)"));
        t.exec(QStringLiteral(
            "INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, SH) VALUES ('XS-1', 'G1', '钢笔', 2, 1)"));
        PrintHooks hooks;
        hooks.installedPrinters = [] { return QStringList{kInstalled}; };
        hooks.selectPrinter = [this](QPrinter& printer, const QString&) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        };
        previous_ = installPrintHooks(hooks);
    }
    void TearDown() override { installPrintHooks(previous_); }

    // Chooses "导入格式" with a name and a file, as the import dialog does,
    // and answers the question that may follow.
    void importAs(TfrmBillReport& s, const QString& name, const QString& file, std::optional<bool> answer = {})
    {
        // The import dialog script is queued first, then the optional answer to the question the
        // import may ask, and only then is the button clicked.
        ui.queueModal([name, file](QDialog& d) {
            auto& import = static_cast<TfrmImPortReport&>(d);
            import.edtName->setText(name);
            import.edtFile->setText(file);
            return true;
        });
        // With no answer given, no question is queued, so a question asked anyway would leave an
        // unexpected message.
        if (answer)
            *answer ? ui.queueYes() : ui.queueNo();
        s.btnImport->click();
    }
    QString writeTemplate(const QString& fileName, const QByteArray& document)
    {
        // Writes the document into the temporary folder and returns its full path for the import
        // dialog.
        QFile file(dir.filePath(fileName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document);
        return file.fileName();
    }

    // Reads the printed flag of the one bill the fixture saved.
    bool printed() { return t.scalar(QStringLiteral("SELECT ISPRINT FROM BUSBILL WHERE BILLCODE='XS-1'")).toBool(); }
    void usePrinter(const QString& name) { appContext().settings.printer = name; }

    // Opens the screen for the bill as the list does, and runs `act` in it.
    void onScreen(TBillType type, const std::function<void(TfrmBillReport&)>& act)
    {
        // ShowReport shows the screen modally, so `act` runs from inside the queued script.
        // Returning false closes the screen afterwards.
        ui.queueModal([act](QDialog& d) {
            act(static_cast<TfrmBillReport&>(d));
            return false;
        });
        PrintReports::ShowReport(t.dm, nullptr, type, QStringLiteral("XS-1"));
    }

    ScriptedHost ui;
    TestDataModule t;
    QTemporaryDir dir;
    PrintHooks previous_;
};

TEST_F(BillReportScreen, HiddenTemplatesOnlyWhenAsked)
{
    // 退货单 is the only template for this kind and it is hidden, so the list starts empty. Preview
    // then reports that there is no template to use.
    onScreen(TBillType::btSXTH, [&](TfrmBillReport& s) {
        EXPECT_TRUE(s.entries().empty());
        EXPECT_FALSE(s.lblEmpty->isHidden());
        s.btnPreview->click();
        ui.expectInfo(QStringLiteral("没有报表记录"));
        // Ticking the box reloads the list with the hidden template, and the choice is stored as
        // reportsState 1 in the settings folder.
        s.chkShowHidden->setChecked(true);
        ASSERT_EQ(s.entries().size(), 1u);
        EXPECT_EQ(s.entries()[0].name, QStringLiteral("退货单"));
        EXPECT_EQ(SysSettings::load(t.folder.path()).reportsState, 1);
    });
    ui.expectNothingMore();
}

TEST_F(BillReportScreen, ImportChecksAndExportAppendsTheExtension)
{
    QFile file(dir.filePath(QStringLiteral("mine.fr3")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kBillXml);
    file.close();
    onScreen(TBillType::btSXCH, [&](TfrmBillReport& s) {
        // a name another kind uses is refused
        ui.queueModal([&](QDialog& d) {
            auto& import = static_cast<TfrmImPortReport&>(d);
            import.btnImport->click();
            ui.expectWarning(QStringLiteral("请输入报表格式名称。"));
            import.edtName->setText(QStringLiteral("进货单"));
            import.btnImport->click();
            ui.expectWarning(QStringLiteral("请选择格式文件。"));
            ui.queueFile(file.fileName());
            import.btnFile->click();
            import.btnImport->click();
            ui.expectWarning(QStringLiteral("已存在该格式名称，请重新输入另外一个名称。"));
            import.edtName->setText(QStringLiteral("我的送货单"));
            import.btnImport->click();
            return true;
        });
        s.btnImport->click();
        ui.expectInfo(QStringLiteral("导入成功，如需更改显示顺序，可点击更改序号进行排序"));
        EXPECT_EQ(s.entries().size(), 2u);

        s.selectTemplate(QStringLiteral("送货单"));
        // The export adds .fr3 to a name lacking it, so out.txt becomes out.txt.fr3, byte for byte
        // the stored document.
        ui.queueFile(dir.filePath(QStringLiteral("out.txt")));
        s.btnExport->click();
        ui.expectInfo(QStringLiteral("已成功导出到：") + dir.filePath(QStringLiteral("out.txt.fr3")));
        EXPECT_EQ(readFile(dir.filePath(QStringLiteral("out.txt.fr3"))), kBillXml);

        // rename, renumber and hide change the row in place
        ui.queueText(QStringLiteral("送货单A"));
        s.btnRename->click();
        // A non-numeric order is refused with a message and the row keeps its number. 7 is then
        // accepted, and the current row still points at the renamed template.
        ui.queueText(QStringLiteral("x"));
        s.btnOrder->click();
        ui.expectInfo(QStringLiteral("不是合法的数字，请输入数字。"));
        ui.queueText(QStringLiteral("7"));
        s.btnOrder->click();
        EXPECT_EQ(s.lstReports->item(s.lstReports->currentRow(), 0)->text(), QStringLiteral("送货单A"));
        EXPECT_EQ(s.lstReports->item(s.lstReports->currentRow(), 1)->text(), QStringLiteral("7"));

        // The delete question is answered yes, so the renamed template goes and only the imported
        // one is left.
        ui.queueYes();
        s.btnDelete->click();
        ui.expectQuestion(QStringLiteral("是否要删除？"));
        EXPECT_EQ(s.entries().size(), 1u);
    });
    EXPECT_FALSE(ReportTemplates::nameTaken(t.db(), QStringLiteral("送货单A")));
    EXPECT_TRUE(ReportTemplates::nameTaken(t.db(), QStringLiteral("我的送货单")));
    ui.expectNothingMore();
}

TEST_F(BillReportScreen, PrintingMarksTheBillAndPreviewAloneDoesNot)
{
    usePrinter(kInstalled);
    onScreen(TBillType::btSXCH, [&](TfrmBillReport& s) {
        EXPECT_EQ(s.cbbPrinter->currentText(), kInstalled);
        s.chkKeepOpen->setChecked(true);
        // The preview window is closed without printing, so the bill's printed flag must stay
        // false.
        ui.queueModal([](QDialog&) { return false; }); // the preview, closed without printing
        s.btnPreview->click();
        EXPECT_FALSE(printed());
        s.btnPrint->click(); // the stored printer is installed: no dialog
        EXPECT_TRUE(printed());
        // The hook wrote the page to PDF. More than 1000 bytes shows something was actually
        // rendered.
        EXPECT_GT(readFile(dir.filePath(QStringLiteral("printed.pdf"))).size(), 1000);
    });
    ui.expectNothingMore();
}

TEST_F(BillReportScreen, DesignedTemplatesGoBackIntoTheDatabase)
{
    onScreen(TBillType::btSXCH, [&](TfrmBillReport& s) {
        // The designer changes the name inside the document and saves. The screen then reloads the
        // list, still holding one entry.
        ui.queueModal([](QDialog& d) {
            auto& designer = static_cast<TfrmReportDesigner&>(d);
            designer.changeReport(QStringLiteral("name"),
                                  [](ReportTemplate& r) { r.name = QStringLiteral("改过的送货单"); });
            designer.btnSave->click();
            return true;
        });
        s.btnDesign->click();
        EXPECT_EQ(s.entries().size(), 1u); // the list was reloaded
    });
    // The document is written back under its list name 送货单, although the name inside it changed.
    // The designer also leaves temp.fr3 in the account's Reports folder.
    EXPECT_TRUE(ReportTemplates::document(t.db(), QStringLiteral("送货单")).contains("改过的送货单"));
    EXPECT_TRUE(QFile::exists(t.folder.path() + QStringLiteral("Reports/temp.fr3")));
    ui.expectNothingMore();
}

TEST_F(BillReportScreen, AnUnknownPrinterOpensThePrintDialog)
{
    usePrinter(QStringLiteral("已经拆掉的打印机"));
    bool asked = false;
    onScreen(TBillType::btSXCH, [&](TfrmBillReport& s) {
        // The stored printer isn't installed, so printing opens the print dialog. The script
        // points its printer at a PDF and accepts, which prints and marks the bill.
        ui.queueModal([&](QDialog& d) {
            asked = qobject_cast<QPrintDialog*>(&d) != nullptr;
            auto* p = qobject_cast<QPrintDialog*>(&d)->printer();
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(dir.filePath(QStringLiteral("asked.pdf")));
            return true;
        });
        s.btnPrint->click();
    });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(printed());

    // no printer chosen at all
    usePrinter(QString());
    // With no printer set at all, printing directly warns instead of opening the dialog.
    onScreen(TBillType::btSXCH, [&](TfrmBillReport& s) {
        s.cbbPrinter->hidePopup();
        s.printDirect();
        ui.expectWarning(QStringLiteral("请选择打印机。"));
        s.cbbPrinter->hidePopup();
    });
    ui.expectNothingMore();
}

// Expressions nested far beyond any real template used to be stored by the
// import and then end every program that previewed them.
TEST_F(BillReportScreen, TemplatesNestedTooDeepAreRefusedAtImportAndPreview)
{
    struct Deep {
        const char* name;
        QString text;
    };
    // Each case nests past the 200-level limit in a different way: brackets, a long chain of
    // additions and repeated signs.
    const Deep cases[] = {
        {"20,000 brackets",
         u'[' + QStringLiteral("(").repeated(20000) + u'1' + QStringLiteral(")").repeated(20000) + u']'},
        {"50,000 terms", QStringLiteral("[1") + QStringLiteral("+1").repeated(49999) + u']'},
        {"50,000 signs", u'[' + QStringLiteral("-").repeated(50000) + QStringLiteral("1]")},
    };
    for (const Deep& c : cases) {
        SCOPED_TRACE(c.name);
        const QString why =
            QStringLiteral("“%1”中的表达式有误：表达式嵌套过深（超过 200 层）").arg(quotedStart(c.text));
        const QByteArray document = templateShowing(c.text);
        const QString file = writeTemplate(QStringLiteral("deep.fr3"), document);
        onScreen(TBillType::btSXCH, [&](TfrmBillReport& s) {
            // The import refuses the template and stores nothing, so the kind still lists only
            // 送货单.
            importAs(s, QStringLiteral("深层"), file);
            ui.expectError(QStringLiteral("导入失败：") + why);
            EXPECT_EQ(s.entries().size(), 1u);
        });
        EXPECT_FALSE(ReportTemplates::nameTaken(t.db(), QStringLiteral("深层")));

        // one stored some other way is refused by preview, print and design alike
        ReportTemplates::add(t.db(), TBillType::btSXCH, QStringLiteral("深层"), document);
        usePrinter(kInstalled);
        onScreen(TBillType::btSXCH, [&](TfrmBillReport& s) {
            s.selectTemplate(QStringLiteral("深层"));
            s.btnPreview->click();
            ui.expectError(QStringLiteral("错误信息：") + why);
            s.btnPrint->click();
            ui.expectError(QStringLiteral("错误信息：") + why);
            ui.queueModal([&](QDialog& d) {
                auto& designer = dynamic_cast<TfrmReportDesigner&>(d);
                designer.showPreview();
                EXPECT_EQ(designer.lblPreviewError->text(), QStringLiteral("预览失败：") + why);
                return false;
            });
            s.btnDesign->click();
        });
        EXPECT_FALSE(printed());
        ReportTemplates::remove(t.db(), QStringLiteral("深层"), TBillType::btSXCH);
    }
    ui.expectNothingMore();
}

// A misspelt field used to lock its template out of the designer, the only
// place it could be mended.
TEST_F(BillReportScreen, AMisspeltFieldCanStillBeDesignedAndPutRight)
{
    // BILLCOD does not exist in BUSBILL, so any preview of this template fails with the field
    // error.
    ReportTemplates::add(t.db(), TBillType::btSXCH, QStringLiteral("拼错的"),
                         templateShowing(QStringLiteral("单号：[主表.\"BILLCOD\"]")));
    const QString why = QStringLiteral("“单号：[主表.\"BILLCOD\"]”中的表达式有误：数据源“主表”中没有字段“BILLCOD”");
    const QString question = QStringLiteral("预览失败：") + why + QStringLiteral("\n是否仍要保存该格式？");
    onScreen(TBillType::btSXCH, [&](TfrmBillReport& s) {
        s.chkKeepOpen->setChecked(true);
        s.selectTemplate(QStringLiteral("拼错的"));
        s.btnPreview->click();
        ui.expectError(QStringLiteral("错误信息：") + why);

        // the designer opens; saving it still broken asks first
        ui.queueModal([&](QDialog& d) {
            auto& designer = dynamic_cast<TfrmReportDesigner&>(d);
            designer.changeReport(QStringLiteral("name"), [](ReportTemplate& r) { r.name = QStringLiteral("未改完"); });
            ui.queueNo();
            EXPECT_FALSE(designer.save());
            ui.expectQuestion(question);
            ui.queueYes();
            EXPECT_TRUE(designer.save());
            ui.expectQuestion(question);
            return true;
        });
        s.btnDesign->click();
        EXPECT_TRUE(ReportTemplates::document(t.db(), QStringLiteral("拼错的")).contains("未改完"));

        // and mended it saves without a question and previews again
        s.selectTemplate(QStringLiteral("拼错的"));
        // The single text element of the first band is set back to BILLCODE. It then saves without
        // a question and previews as 单号：XS-1.
        ui.queueModal([&](QDialog& d) {
            auto& designer = dynamic_cast<TfrmReportDesigner&>(d);
            designer.select(0, 0);
            designer.changeElement(QStringLiteral("text"),
                                   [](ReportElement& e) { e.text = QStringLiteral("单号：[主表.\"BILLCODE\"]"); });
            EXPECT_TRUE(designer.save());
            return true;
        });
        s.btnDesign->click();
        s.selectTemplate(QStringLiteral("拼错的"));
        ui.queueModal([](QDialog&) { return false; }); // the preview window
        s.btnPreview->click();
        EXPECT_EQ(s.engine().prepared().texts(0), QStringList{QStringLiteral("单号：XS-1")});
    });
    ui.expectNothingMore();
}

TEST_F(BillReportScreen, ATemplateOfAnotherKindIsImportedOnlyWhenWanted)
{
    // INCK is not a BUSBILL field, so this template can't preview against a sales bill. The import
    // asks whether to take it anyway.
    const QString file =
        writeTemplate(QStringLiteral("transfer.fr3"), templateShowing(QStringLiteral("调入：[主表.\"INCK\"]")));
    const QString question =
        QStringLiteral("预览失败：“调入：[主表.\"INCK\"]”中的表达式有误：数据源“主表”中没有字段“INCK”\n"
                       "该格式可能不是本类单据的格式，是否仍要导入？");
    onScreen(TBillType::btSXCH, [&](TfrmBillReport& s) {
        // No leaves the name free, while yes imports it next to 送货单.
        importAs(s, QStringLiteral("调货单格式"), file, false);
        ui.expectQuestion(question);
        EXPECT_FALSE(ReportTemplates::nameTaken(t.db(), QStringLiteral("调货单格式")));

        importAs(s, QStringLiteral("调货单格式"), file, true);
        ui.expectQuestion(question);
        ui.expectInfo(QStringLiteral("导入成功，如需更改显示顺序，可点击更改序号进行排序"));
        EXPECT_EQ(s.entries().size(), 2u);
    });
    ui.expectNothingMore();
}

TEST_F(BillReportScreen, ACancelledPrintDialogKeepsTheScreenOpen)
{
    usePrinter(QStringLiteral("已经拆掉的打印机"));
    onScreen(TBillType::btSXCH, [&](TfrmBillReport& s) {
        ASSERT_FALSE(s.chkKeepOpen->isChecked());
        // The stored printer isn't installed, so printing opens the print dialog. Cancelling it
        // prints nothing and leaves the screen open rather than accepted, even without "keep open"
        // ticked.
        ui.queueModal([](QDialog& d) {
            EXPECT_NE(qobject_cast<QPrintDialog*>(&d), nullptr);
            return false;
        });
        s.btnPrint->click();
        EXPECT_NE(s.result(), QDialog::Accepted);
    });
    EXPECT_FALSE(printed());
    ui.expectNothingMore();
}

} // namespace
