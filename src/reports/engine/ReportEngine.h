#pragma once

// The report engine as the print screens use it:
//
//   ReportEngine engine;
//   engine.loadFromBytes(reportObj);               // ReportFormatError when unreadable
//   engine.setData(reportDataFromDataSets(&list, row, &lines));
//   engine.variables().define(kUserVariables, "SumRow", 10);
//   engine.data().setDepotNameLookup([&dm](qint64 id) { return dm.GetDepotName(id); });
//   engine.prepare();                              // ReportError on a bad expression
//   engine.showPreview(this, printer);             // or print(printer, this), design(this)
//
// afterPrint() is emitted whenever the report went to a printer, from
// print() or from the preview's own print button; never for a preview or
// a cancelled print dialog.

#include "reports/engine/ReportData.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportModel.h"
#include "reports/engine/ReportPrinting.h"

#include <QByteArray>
#include <QObject>

class QWidget;

class ReportEngine : public QObject {
    Q_OBJECT
public:
    explicit ReportEngine(QObject* parent = nullptr);

    // An empty template and no data, variables or functions.
    void clear();

    // Replaces the template. On a ReportFormatError nothing changes.
    void loadFromBytes(const QByteArray& document);
    void loadFromFile(const QString& file);
    QByteArray saveToBytes() const;
    // Throws ReportError when the file cannot be written; an older file of
    // that name is then left as it was.
    void saveToFile(const QString& file) const;

    const ReportTemplate& reportTemplate() const { return template_; }
    void setReportTemplate(const ReportTemplate& report);

    ReportData& data() { return data_; }
    const ReportData& data() const { return data_; }
    void setData(ReportData data);
    ReportVariables& variables() { return data_.variables; }
    ReportFunctions& functions() { return data_.functions; }

    // Lays the template out over the data. Throws ReportError.
    const PreparedReport& prepare();
    const PreparedReport& prepared() const { return prepared_; }

    // The preview window, modal; prepares first when nothing is prepared.
    // `printerName` is where its print button's dialog starts.
    void showPreview(QWidget* parent = nullptr, const QString& printerName = {});
    // Prepares again and prints: on `printerName` when it is installed,
    // otherwise after the print dialog. Throws ReportError.
    PrintResult print(const QString& printerName, QWidget* parent = nullptr);
    PrintResult printWithDialog(QWidget* parent = nullptr, const QString& printerName = {});
    // The designer on the current template, modal, previewing with the
    // bound data. True when it saved; the engine then holds the saved
    // template and designSaved() has been emitted with its document.
    bool design(QWidget* parent = nullptr);

signals:
    void afterPrint();
    void designSaved(const QByteArray& document);

private:
    ReportTemplate template_;
    ReportData data_;
    PreparedReport prepared_;
    bool isPrepared_ = false;
};
