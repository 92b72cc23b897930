#pragma once

// "打印预览": the prepared pages with page navigation and zoom, a print
// button of its own and the exports (PDF, page images, HTML, Excel). File
// names are asked through the UI host.

#include "common/UnitBase.h"
#include "reports/engine/ReportLayout.h"

#include <functional>

class QPushButton;
class ReportPageView;

class TfrmReportPreview : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmReportPreview(PreparedReport report, QWidget* parent = nullptr);

    // The printer the print dialog starts on.
    void setPrinterName(const QString& name) { printerName_ = name; }
    const PreparedReport& report() const;

    // The buttons' actions.
    void printReport();
    void exportPdf();
    void exportImages();
    void exportHtml();
    void exportXlsx();

    ReportPageView* view = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnPdf = nullptr;
    QPushButton* btnImage = nullptr;
    QPushButton* btnHtml = nullptr;
    QPushButton* btnXlsx = nullptr;
    QPushButton* btnClose = nullptr;

signals:
    // After the report went to a printer (not when the dialog was cancelled).
    void printed();

private:
    // Asks for a file with `filter`; gives it `suffix` unless it has one of
    // `accepted`. Empty when the user cancelled.
    QString askFile(const QString& title, const QString& filter, const QStringList& accepted);
    void exportWith(const QString& title, const QString& filter, const QStringList& suffixes,
                    const std::function<QStringList(const QString&)>& write);

    QString printerName_;
};
