// Printing: to an installed printer by name without a dialog, through the
// print dialog otherwise, and the after-print signal only for real prints.
// The "printers" are PDF files: the installed-printer hook names them and
// the selection hook points QPrinter at a file.

#include "ReportFixtures.h"

#include "reports/engine/ReportEngine.h"
#include "reports/engine/ReportError.h"
#include "reports/engine/ReportPageView.h"
#include "reports/engine/ReportPrinting.h"
#include "reports/engine/Unit_ReportPreview.h"
#include "support/ScriptedHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The printer name the fake installed-printer list offers. Printing to it goes through the
// selection hook, so its output lands at printerFile(kInstalled).
const QString kInstalled = QStringLiteral("仓库打印机");

// Counts the emissions of a signal.
struct Counter {
    // Connects on construction with no context object, so counting starts at once. Each emission
    // of the given signal adds one, whatever arguments it carries.
    template <typename Sender, typename Signal>
    Counter(Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, [this] { ++count_; });
    }
    int count() const { return count_; }

private:
    int count_ = 0;
};

// Counts page objects as "/Type /Page" followed by a newline, space, slash or ">". This leaves out
// the "/Type /Pages" node of the page tree, which would otherwise be counted once more.
int pdfPages(const QString& file)
{
    const QByteArray pdf = readFile(file);
    return static_cast<int>(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/")
                            + pdf.count("/Type /Page>"));
}

class ReportPrint : public ::testing::Test {
protected:
    // Installs hooks that list two printers, kInstalled second. The selection hook records each
    // name it is given and redirects output to a PDF in the temporary folder named after that
    // printer. The hooks it replaces are kept for TearDown. The bill template is then filled with
    // 200 detail rows, which the tests below expect to make 5 pages.
    void SetUp() override
    {
        PrintHooks hooks;
        hooks.installedPrinters = [] { return QStringList{QStringLiteral("别的打印机"), kInstalled}; };
        hooks.selectPrinter = [this](QPrinter& printer, const QString& name) {
            selected << name;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printerFile(name));
        };
        previous_ = installPrintHooks(hooks);
        engine.loadFromBytes(billTemplateXml());
        engine.setData(billData(200));
    }
    // Puts back the hooks SetUp replaced, so the global print hooks are the same after each test
    // as before it, even when an expectation failed midway.
    void TearDown() override { installPrintHooks(previous_); }

    // For a printer named X this gives X.pdf inside the test's temporary folder, so every print
    // lands in a file the test can inspect.
    QString printerFile(const QString& name) const { return dir.filePath(name + QStringLiteral(".pdf")); }

    // The print dialog, answered by choosing a PDF file (and pages).
    ScriptedHost::ModalScript dialogPrintingTo(const QString& file, int from = 0, int to = 0)
    {
        // dialogPrinter keeps the printer the dialog opened on, before the output is redirected to
        // the file. A page range is set only when from is positive, so the default 0 prints every
        // page. Returning true accepts the dialog as if Print were pressed; a dialog that is not a
        // QPrintDialog is rejected after the failure is recorded.
        return [this, file, from, to](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            EXPECT_NE(print, nullptr) << dialog.metaObject()->className();
            if (!print)
                return false;
            dialogPrinter = print->printer()->printerName();
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(file);
            if (from > 0) {
                print->printer()->setPrintRange(QPrinter::PageRange);
                print->printer()->setFromTo(from, to);
            }
            return true;
        };
    }

    QTemporaryDir dir;
    ReportEngine engine;
    QStringList selected;
    QString dialogPrinter;

private:
    PrintHooks previous_;
};

TEST_F(ReportPrint, AnInstalledPrinterPrintsWithoutADialog)
{
    ScriptedHost ui; // any dialog would fail the test
    Counter printed(&engine, &ReportEngine::afterPrint);
    // An installed name skips the dialog. The selection hook is called once with that name,
    // afterPrint follows once, and all 5 prepared pages reach the printer's PDF.
    EXPECT_EQ(engine.print(kInstalled), PrintResult::Printed);
    EXPECT_EQ(selected, QStringList{kInstalled});
    EXPECT_EQ(printed.count(), 1);
    EXPECT_EQ(pdfPages(printerFile(kInstalled)), 5);
    EXPECT_EQ(engine.prepared().pageCount(), 5);
    ui.expectNothingMore();
}

TEST_F(ReportPrint, APrinterNoLongerInstalledAsksThroughThePrintDialog)
{
    ScriptedHost ui;
    Counter printed(&engine, &ReportEngine::afterPrint);
    const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));
    // An uninstalled name and an empty name both fall back to the dialog. The file is removed
    // after each pass, so the second page count comes from the second print alone.
    for (const QString& name : {QStringLiteral("已卸载的打印机"), QString()}) {
        ui.queueModal(dialogPrintingTo(chosen));
        EXPECT_EQ(engine.print(name), PrintResult::Printed);
        EXPECT_EQ(pdfPages(chosen), 5);
        QFile::remove(chosen);
    }
    // The selection hook is only reached for names the installed list holds, so neither fallback
    // touched it.
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_EQ(printed.count(), 2);
    // Each print opened exactly one modal, identified by the dialog's title.
    EXPECT_EQ(ui.requests(), (std::vector<QString>{QStringLiteral("runModal:打印"), QStringLiteral("runModal:打印")}));
    ui.expectNothingMore();
}

TEST_F(ReportPrint, TheDialogsPageRangeIsPrinted)
{
    ScriptedHost ui;
    const QString chosen = dir.filePath(QStringLiteral("range.pdf"));
    // Pages 2 through 3 inclusive, hence the 2 pages counted below.
    ui.queueModal(dialogPrintingTo(chosen, 2, 3));
    // Even with an installed name, printWithDialog shows the dialog. The selection hook still runs
    // first, so the dialog opens on that printer.
    EXPECT_EQ(engine.printWithDialog(nullptr, kInstalled), PrintResult::Printed);
    EXPECT_EQ(pdfPages(chosen), 2);
    EXPECT_EQ(selected, QStringList{kInstalled}) << "the dialog starts on the stored printer";
}

TEST_F(ReportPrint, ACancelledDialogPrintsNothingAndSignalsNothing)
{
    ScriptedHost ui;
    Counter printed(&engine, &ReportEngine::afterPrint);
    // A script that returns false rejects the print dialog.
    ui.queueModal([](QDialog&) { return false; });
    EXPECT_EQ(engine.print(QStringLiteral("已卸载的打印机")), PrintResult::Cancelled);
    EXPECT_EQ(printed.count(), 0);
    // Neither a chosen file nor any printer's file was written.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ReportPrint, PreviewingIsNotPrintingButThePreviewsPrintButtonIs)
{
    ScriptedHost ui;
    Counter printed(&engine, &ReportEngine::afterPrint);
    // The first preview is only paged through and closed, and closing a preview is not a print.
    ui.queueModal([](QDialog& dialog) {
        qobject_cast<TfrmReportPreview*>(&dialog)->view->showPage(3);
        return false;
    });
    engine.showPreview(nullptr, kInstalled);
    EXPECT_EQ(printed.count(), 0);

    const QString chosen = dir.filePath(QStringLiteral("preview.pdf"));
    // Clicking print inside the preview opens a nested print dialog, which the next queued script
    // answers. The two scripts are queued in the order the dialogs open.
    ui.queueModal([](QDialog& dialog) {
        qobject_cast<TfrmReportPreview*>(&dialog)->btnPrint->click();
        return false;
    });
    ui.queueModal(dialogPrintingTo(chosen));
    engine.showPreview(nullptr, kInstalled);
    EXPECT_EQ(printed.count(), 1);
    EXPECT_EQ(pdfPages(chosen), 5);

    // Cancelling the preview's print dialog is no print either.
    ui.queueModal([](QDialog& dialog) {
        qobject_cast<TfrmReportPreview*>(&dialog)->btnPrint->click();
        return false;
    });
    // The nested print dialog is rejected this time, so the count stays at the one print from
    // before.
    ui.queueModal([](QDialog&) { return false; });
    engine.showPreview(nullptr, kInstalled);
    EXPECT_EQ(printed.count(), 1);
    ui.expectNothingMore();
}

TEST_F(ReportPrint, APrinterThatCannotStartIsAnError)
{
    ScriptedHost ui;
    // These hooks list the name as installed but write into a folder that does not exist, so the
    // printer cannot begin.
    PrintHooks broken;
    broken.installedPrinters = [] { return QStringList{kInstalled}; };
    broken.selectPrinter = [](QPrinter& printer, const QString&) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QStringLiteral("/nonexistent/dir/out.pdf"));
    };
    const PrintHooks kept = installPrintHooks(broken);
    Counter printed(&engine, &ReportEngine::afterPrint);
    // Outside the preview the failure surfaces as a ReportError from print, and afterPrint is not
    // emitted.
    EXPECT_THROW((void)engine.print(kInstalled), ReportError);
    EXPECT_EQ(printed.count(), 0);
    // The fixture's hooks go back before the preview part, so there only the file chosen in the
    // dialog is bad.
    installPrintHooks(kept);

    // In the preview the failure is shown, not thrown.
    TfrmReportPreview preview(engine.prepared());
    Counter previewPrinted(&preview, &TfrmReportPreview::printed);
    ui.queueModal(dialogPrintingTo(QStringLiteral("/nonexistent/dir/out.pdf")));
    preview.btnPrint->click();
    // The preview reports the failure through the host's error display instead of throwing, and
    // its printed signal stays silent.
    ui.expectErrorStartingWith(QStringLiteral("打印失败：打印机"));
    EXPECT_EQ(previewPrinted.count(), 0);
    ui.expectNothingMore();
}

} // namespace
