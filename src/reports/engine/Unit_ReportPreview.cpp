/*
 * Shows a prepared report in a page view and offers printing and four exports. Each action reads
 * the report back from the view through report(). Every export goes through exportWith, which gets
 * a file name from askFile, runs the format's writer under a wait window, then lists the written
 * files or shows the ReportError. Printing goes through printReportWithDialog with the printer
 * name set by setPrinterName.
 */
#include "reports/engine/Unit_ReportPreview.h"

#include "common/UiHost.h"
#include "framework/FormWidgets.h"
#include "reports/engine/ReportError.h"
#include "reports/engine/ReportExport.h"
#include "reports/engine/ReportPageView.h"
#include "reports/engine/ReportPrinting.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The report is moved into the view, which holds the only copy; report() reads it from there.
TfrmReportPreview::TfrmReportPreview(PreparedReport report, QWidget* parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    btnPrint = makeButton(QStringLiteral("打印"), "btnPrint", this);
    btnPdf = makeButton(QStringLiteral("导出PDF"), "btnPdf", this);
    btnImage = makeButton(QStringLiteral("导出图片"), "btnImage", this);
    btnHtml = makeButton(QStringLiteral("导出HTML"), "btnHtml", this);
    btnXlsx = makeButton(QStringLiteral("导出Excel"), "btnXlsx", this);
    btnClose = makeButton(QStringLiteral("关闭"), "btnClose", this);
    view = new ReportPageView(this);
    view->setObjectName(QStringLiteral("pageView"));
    view->setReport(std::move(report));

    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {btnPrint, btnPdf, btnImage, btnHtml, btnXlsx})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(view, 1);

    connect(btnPrint, &QPushButton::clicked, this, &TfrmReportPreview::printReport);
    connect(btnPdf, &QPushButton::clicked, this, &TfrmReportPreview::exportPdf);
    connect(btnImage, &QPushButton::clicked, this, &TfrmReportPreview::exportImages);
    connect(btnHtml, &QPushButton::clicked, this, &TfrmReportPreview::exportHtml);
    connect(btnXlsx, &QPushButton::clicked, this, &TfrmReportPreview::exportXlsx);
    // Close rejects the dialog directly; nothing here asks for confirmation.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 700);
}

const PreparedReport& TfrmReportPreview::report() const
{
    return view->report();
}

// printed is emitted only when the dialog reports an actual print, so a cancelled dialog emits
// nothing. Print failures surface as a ReportError message.
void TfrmReportPreview::printReport()
{
    try {
        if (printReportWithDialog(report(), printerName_, this) == PrintResult::Printed)
            emit printed();
    } catch (const ReportError& e) {
        ShowError(QStringLiteral("打印失败：") + e.message());
    }
}

// The suffix is compared in lower case, and the first accepted suffix is appended otherwise.
// Examples: "a.PDF" stays as it is, "report" becomes "report.pdf", and "x.txt" offered {png, jpg,
// jpeg} becomes "x.txt.png". A cancelled or blank answer returns empty.
QString TfrmReportPreview::askFile(const QString& title, const QString& filter, const QStringList& accepted)
{
    QString file = uiHost().askSaveFile(title, QString(), filter).trimmed();
    if (file.isEmpty())
        return file;
    if (!accepted.contains(QFileInfo(file).suffix().toLower()))
        file += u'.' + accepted.front();
    return file;
}

void TfrmReportPreview::exportWith(const QString& title, const QString& filter, const QStringList& suffixes,
                                   const std::function<QStringList(const QString&)>& write)
{
    const QString file = askFile(title, filter, suffixes);
    if (file.isEmpty())
        return;
    try {
        // The wait window lives until the try block ends, around both the writer and the success
        // message.
        WaitWindow wait(QStringLiteral("正在导出，请稍候..."));
        const QStringList written = write(file);
        QStringList shown;
        // The writer returns every path it wrote. These are shown with native separators and
        // joined with "、".
        for (const QString& f : written)
            shown << QDir::toNativeSeparators(f);
        ShowInfo(QStringLiteral("已成功导出到：") + shown.join(QStringLiteral("、")));
    } catch (const ReportError& e) {
        ShowError(QStringLiteral("导出失败：") + e.message());
    }
}

void TfrmReportPreview::exportPdf()
{
    exportWith(QStringLiteral("导出PDF"), QStringLiteral("PDF 文件|*.pdf"), {QStringLiteral("pdf")},
               [this](const QString& file) {
                   exportReportPdf(report(), file);
                   return QStringList{file};
               });
}

void TfrmReportPreview::exportImages()
{
    exportWith(QStringLiteral("导出图片"), QStringLiteral("PNG 图片|*.png|JPEG 图片|*.jpg;*.jpeg"),
               {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")},
               [this](const QString& file) { return exportReportImages(report(), file); });
}

void TfrmReportPreview::exportHtml()
{
    exportWith(QStringLiteral("导出HTML"), QStringLiteral("HTML 文件|*.html;*.htm"),
               {QStringLiteral("html"), QStringLiteral("htm")}, [this](const QString& file) {
                   exportReportHtml(report(), file);
                   return QStringList{file};
               });
}

void TfrmReportPreview::exportXlsx()
{
    exportWith(QStringLiteral("导出Excel"), QStringLiteral("Excel文件类型|*.xlsx"), {QStringLiteral("xlsx")},
               [this](const QString& file) {
                   exportReportXlsx(report(), file);
                   return QStringList{file};
               });
}
