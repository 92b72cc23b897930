// The preview window: page navigation and zoom, and every export through
// the file chooser of the UI host.

#include "ReportFixtures.h"

#include "common/WorkbookReader.h"
#include "reports/engine/ReportEngine.h"
#include "reports/engine/ReportPageView.h"
#include "reports/engine/Unit_ReportPreview.h"
#include "support/ScriptedHost.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The fixture bill with 200 lines, which lays out as five pages.
PreparedReport bill200()
{
    return prepareReport(billTemplate(), billData(200));
}

TEST(ReportPreview, PagesAreBrowsedAndZoomed)
{
    ScriptedHost ui;
    ReportEngine engine;
    engine.loadFromBytes(billTemplateXml());
    engine.setData(billData(200));
    // The callback drives the dialog that showPreview opens modally; if the dialog is not a
    // preview window it returns at once after the failed expectation.
    ui.queueModal([](QDialog& dialog) {
        auto* preview = qobject_cast<TfrmReportPreview*>(&dialog);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return false;
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("打印预览"));
        ReportPageView* view = preview->view;
        EXPECT_EQ(view->lblPage->text(), QStringLiteral("第 1 页 / 共 5 页"));
        // Prior is disabled on the first page and Next on the last, and a click on a disabled Next
        // leaves the view on page index 4.
        EXPECT_FALSE(view->btnPrior->isEnabled());
        view->btnNext->click();
        EXPECT_EQ(view->currentPage(), 1);
        EXPECT_EQ(view->lblPage->text(), QStringLiteral("第 2 页 / 共 5 页"));
        view->btnLast->click();
        EXPECT_EQ(view->currentPage(), 4);
        EXPECT_FALSE(view->btnNext->isEnabled());
        view->btnNext->click();
        EXPECT_EQ(view->currentPage(), 4);
        view->btnFirst->click();
        EXPECT_EQ(view->currentPage(), 0);

        // The width is measured before setZoom(1.0), and one zoom-in step must give that width ×
        // 1.25 within 2 pixels, so the view has to open at 100%.
        const int width = view->pageImage->pixmap().width();
        view->setZoom(1.0);
        view->btnZoomIn->click();
        EXPECT_DOUBLE_EQ(view->zoom(), 1.25);
        EXPECT_EQ(view->cbZoom->currentText(), QStringLiteral("125%"));
        EXPECT_NEAR(view->pageImage->pixmap().width(), width * 1.25, 2);
        view->btnZoomOut->click();
        view->btnZoomOut->click();
        // Two zoom-out steps from 125% give 75%, 25 points per step in this range.
        EXPECT_DOUBLE_EQ(view->zoom(), 0.75);
        preview->btnClose->click();
        return false;
    });
    engine.showPreview();
    ui.expectNothingMore();
}

// How an export's files are checked.
struct ExportCase {
    const char* button;
    const char* chosen;             // the name given in the file chooser
    std::vector<const char*> files; // the files written, in the message's order
    std::function<void(const QString& first)> check;
};

class ReportPreviewExport : public ::testing::TestWithParam<ExportCase> {};

// Queues the chosen path, clicks the export button, and then expects each listed file, one info
// message listing their native paths joined by 、, and exactly one wait text. The first file keeps
// the chosen name and later pages add _2, _3 and so on. A name without an extension gets .png, and
// a name with a wrong extension gets .xlsx appended in the xlsx case.
TEST_P(ReportPreviewExport, WritesTheChosenFileAndSaysWhere)
{
    const ExportCase& c = GetParam();
    QTemporaryDir dir;
    ScriptedHost ui;
    TfrmReportPreview preview(bill200());
    // The queued path answers the next file chooser that the export opens.
    ui.queueFile(dir.filePath(QString::fromUtf8(c.chosen)));
    preview.findChild<QPushButton*>(QString::fromLatin1(c.button))->click();

    QStringList shown;
    for (const char* f : c.files) {
        const QString path = dir.filePath(QString::fromUtf8(f));
        EXPECT_TRUE(QFileInfo::exists(path)) << f;
        shown << QDir::toNativeSeparators(path);
    }
    ui.expectInfo(QStringLiteral("已成功导出到：") + shown.join(QStringLiteral("、")));
    ui.expectNothingMore();
    // One wait text per export, even when five image files are written.
    EXPECT_EQ(ui.waitTexts(), std::vector<QString>{QStringLiteral("正在导出，请稍候...")});
    c.check(dir.filePath(QString::fromUtf8(c.files.front())));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReportPreviewExport,
    ::testing::Values(ExportCase{"btnPdf",
                                 "送货单",
                                 {"送货单.pdf"},
                                 [](const QString& file) {
                                     const QByteArray pdf = readFile(file);
                                     EXPECT_TRUE(pdf.startsWith("%PDF-"));
                                     // The embedded font's name appearing in the file shows the
                                     // CJK font went into the PDF.
                                     EXPECT_TRUE(pdf.contains("NotoSansCJK"));
                                 }},
                      ExportCase{"btnImage",
                                 "页.png",
                                 {"页.png", "页_2.png", "页_3.png", "页_4.png", "页_5.png"},
                                 [](const QString& file) {
                                     // 210 mm / 25.4 × 150 = 1240.2 and 297 mm gives 1753.9, which
                                     // round to 1240 × 1754.
                                     const QImage image(file);
                                     EXPECT_EQ(image.size(), QSize(1240, 1754)); // A4 at 150 dpi
                                 }},
                      ExportCase{"btnImage",
                                 "页.JPG",
                                 {"页.JPG", "页_2.JPG", "页_3.JPG", "页_4.JPG", "页_5.JPG"},
                                 [](const QString& file) {
                                     // FF D8 FF opens every JPEG file, so the uppercase .JPG both
                                     // stays in the name and selects the JPEG format.
                                     EXPECT_TRUE(readFile(file).startsWith("\xFF\xD8\xFF"));
                                     EXPECT_FALSE(QImage(file).isNull());
                                 }},
                      ExportCase{"btnImage",
                                 "页",
                                 {"页.png", "页_2.png", "页_3.png", "页_4.png", "页_5.png"},
                                 [](const QString& file) { EXPECT_TRUE(readFile(file).startsWith("\x89PNG")); }},
                      ExportCase{"btnHtml",
                                 "单据.htm",
                                 {"单据.htm"},
                                 [](const QString& file) {
                                     const QString html = QString::fromUtf8(readFile(file));
                                     // One page div per page. The last line's name and the last
                                     // page number must be present, the logo is inlined as a data
                                     // URI, and barcodes are drawn as SVG rects.
                                     EXPECT_EQ(html.count(QStringLiteral("<div class=\"page\">")), 5);
                                     EXPECT_TRUE(html.contains(QStringLiteral("商品200")));
                                     EXPECT_TRUE(html.contains(QStringLiteral("第5页/共5页")));
                                     EXPECT_TRUE(html.contains(QStringLiteral("data:image/png;base64,")));
                                     EXPECT_TRUE(html.contains(QStringLiteral("<rect"))); // barcode bars
                                 }},
                      ExportCase{"btnXlsx", "单据.txt", {"单据.txt.xlsx"}, [](const QString& file) {
                                     QString error;
                                     const auto sheet = ReadFirstSheet(file, &error);
                                     ASSERT_TRUE(sheet) << error.toStdString();
                                     // Title row, page header, three header lines, column
                                     // titles, 200 lines, footer, summary: the page
                                     // header and column titles of later pages left out.
                                     ASSERT_EQ(sheet->rows.size(), 1u + 1 + 3 + 1 + 200 + 1 + 1);
                                     // Row 6 follows the title, the page header, three header
                                     // lines and the column titles; row 206 = 6 + 200 is the
                                     // detail footer.
                                     const auto& first = sheet->rows[6];
                                     QStringList texts;
                                     for (const SheetCell& cell : first)
                                         texts << cell.text;
                                     EXPECT_TRUE(texts.contains(QStringLiteral("商品1")))
                                         << texts.join(u'|').toStdString();
                                     const auto& footer = sheet->rows[206];
                                     bool sumFound = false;
                                     for (const SheetCell& cell : footer)
                                         if (cell.kind == SheetCellKind::Number
                                             && cell.text == QStringLiteral("2,469,135,782.0100"))
                                             sumFound = true;
                                     EXPECT_TRUE(sumFound) << "the sum is a number in the sheet";
                                 }}));

TEST(ReportPreview, ACancelledChooserWritesNothing)
{
    ScriptedHost ui;
    TfrmReportPreview preview(bill200());
    // Each of the four exports gets a cancelled chooser; none may show a wait text or any message.
    for (QPushButton* b : {preview.btnPdf, preview.btnImage, preview.btnHtml, preview.btnXlsx}) {
        ui.queueCancel();
        b->click();
    }
    ui.expectNothingMore();
    EXPECT_TRUE(ui.waitTexts().empty());
}

TEST(ReportPreview, AFailedExportSaysWhyAndLeavesNoFile)
{
    QTemporaryDir dir;
    ScriptedHost ui;
    TfrmReportPreview preview(bill200());
    for (QPushButton* b : {preview.btnPdf, preview.btnImage, preview.btnHtml}) {
        // The folder in the path does not exist. For PDF, image and HTML the error names the
        // native path that was chosen; for xlsx only the common prefix is checked.
        ui.queueFile(dir.filePath(QStringLiteral("没有的目录/报表")));
        b->click();
        ui.expectErrorStartingWith(QStringLiteral("导出失败：无法写入文件 ")
                                   + QDir::toNativeSeparators(dir.filePath(QStringLiteral("没有的目录/报表"))));
    }
    ui.queueFile(dir.filePath(QStringLiteral("没有的目录/报表.xlsx")));
    preview.btnXlsx->click();
    ui.expectErrorStartingWith(QStringLiteral("导出失败："));
    ui.expectNothingMore();
    // The directory stays empty: no partial files, and the missing folder is not created.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
