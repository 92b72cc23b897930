/*
 * Owns one template, the data bound to it and the last layout of the two, and hands them to the
 * preview, printing and designer windows. Replacing the template discards the layout; replacing
 * the data only marks it stale. print() and printWithDialog() always lay out again, while
 * showPreview() reuses a layout already made. The designer reports saves through a signal, which
 * reparses the document into the engine.
 */
#include "reports/engine/ReportEngine.h"

#include "common/UiHost.h"
#include "reports/engine/ReportError.h"
#include "reports/engine/ReportXml.h"
#include "reports/engine/Unit_ReportDesigner.h"
#include "reports/engine/Unit_ReportPreview.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

ReportEngine::ReportEngine(QObject* parent) : QObject(parent) {}

void ReportEngine::clear()
{
    template_ = ReportTemplate();
    data_ = ReportData();
    prepared_ = PreparedReport();
    isPrepared_ = false;
}

void ReportEngine::loadFromBytes(const QByteArray& document)
{
    // Parsing into a local before assigning means a ReportFormatError is thrown before any member
    // is touched.
    ReportTemplate loaded = parseReportTemplate(document);
    setReportTemplate(loaded);
}

void ReportEngine::loadFromFile(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw ReportFormatError(
            QStringLiteral("无法打开文件 %1：%2").arg(QDir::toNativeSeparators(file), in.errorString()));
    loadFromBytes(in.readAll());
}

QByteArray ReportEngine::saveToBytes() const
{
    return writeReportTemplate(template_);
}

void ReportEngine::saveToFile(const QString& file) const
{
    // QSaveFile writes to a temporary file and only commit() puts it in place, so a failed open,
    // write or commit leaves an existing file untouched.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(saveToBytes()) < 0 || !out.commit())
        throw ReportError(QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(file), out.errorString()));
}

void ReportEngine::setReportTemplate(const ReportTemplate& report)
{
    template_ = report;
    // Bands are sorted on every assignment, so the template the engine holds is always in band
    // order, whatever the parser or designer produced.
    template_.sortBands();
    prepared_ = PreparedReport();
    isPrepared_ = false;
}

void ReportEngine::setData(ReportData data)
{
    // The old layout stays in prepared_ until the next prepare(); only the flag records that it no
    // longer matches.
    data_ = std::move(data);
    isPrepared_ = false;
}

const PreparedReport& ReportEngine::prepare()
{
    prepared_ = prepareReport(template_, data_);
    isPrepared_ = true;
    return prepared_;
}

void ReportEngine::showPreview(QWidget* parent, const QString& printerName)
{
    // Changes made through data(), variables() or functions() do not clear the flag, so a preview
    // after such changes shows the earlier layout unless prepare() is called again.
    if (!isPrepared_)
        prepare();
    TfrmReportPreview preview(prepared_, parent);
    preview.setPrinterName(printerName);
    connect(&preview, &TfrmReportPreview::printed, this, &ReportEngine::afterPrint);
    uiHost().runModal(preview);
}

PrintResult ReportEngine::print(const QString& printerName, QWidget* parent)
{
    // Always laid out again here, so the printout reflects the data as it is now.
    prepare();
    const PrintResult result = printReport(prepared_, printerName, parent);
    if (result == PrintResult::Printed)
        emit afterPrint();
    return result;
}

PrintResult ReportEngine::printWithDialog(QWidget* parent, const QString& printerName)
{
    prepare();
    const PrintResult result = printReportWithDialog(prepared_, printerName, parent);
    if (result == PrintResult::Printed)
        emit afterPrint();
    return result;
}

bool ReportEngine::design(QWidget* parent)
{
    // The designer receives a pointer to the engine's data so its preview can run over the bound
    // rows.
    TfrmReportDesigner designer(template_, &data_, parent);
    bool saved = false;
    // saved is captured by reference; the connection belongs to the local designer, which lives
    // only until the end of this method.
    connect(&designer, &TfrmReportDesigner::saved, this, [this, &saved](const QByteArray& document) {
        setReportTemplate(parseReportTemplate(document));
        saved = true;
        emit designSaved(document);
    });
    uiHost().runModal(designer);
    return saved;
}
