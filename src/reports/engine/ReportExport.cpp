/*
 * Turns a laid-out report into files: PDF through QPdfWriter and the shared page painter, one PNG
 * or JPEG per page, a standalone HTML page and a spreadsheet table. Every file goes through
 * QSaveFile and is committed only after its whole content was written, and each failure becomes a
 * ReportError naming the file. The HTML puts each text as a positioned div and collects lines,
 * rectangles, barcodes and frames into one SVG per page. The spreadsheet groups text elements into
 * rows and columns by their positions.
 */
#include "reports/engine/ReportExport.h"

#include "common/WorkbookWriter.h"
#include "reports/engine/ReportBarcode.h"
#include "reports/engine/ReportError.h"
#include "reports/engine/ReportPainter.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace {

[[noreturn]] void cannotWrite(const QString& file, const QString& why)
{
    throw ReportError(QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(file), why));
}

// Without commit() QSaveFile discards its temporary file, so a write that was never committed
// leaves the target unchanged.
void commit(QSaveFile& out)
{
    if (!out.commit())
        cannotWrite(out.fileName(), out.errorString());
}

// Element coordinates are millimetres; e.g. 12.5 becomes "12.50mm" for CSS.
QString mm(double value)
{
    return QString::number(value, 'f', 2) + QStringLiteral("mm");
}

QString num(double value)
{
    return QString::number(value, 'f', 3);
}

QString cssColor(const QColor& color)
{
    return color.isValid() ? color.name() : QStringLiteral("#000000");
}

// Fonts resolve against a default-constructed template rather than the report's own, so the HTML
// uses the default font settings wherever the element leaves a value unset.
QString textDiv(const PlacedElement& p)
{
    const ReportElement& e = p.element;
    ReportTemplate defaults;
    const ResolvedFont font = resolveFont(defaults, e.font);
    QStringList families;
    for (const QString& family : font.families)
        families << QStringLiteral("'%1'").arg(family);
    // The div is a flex box, so horizontal alignment maps to justify-content and vertical
    // alignment to align-items; text-align also covers lines that wrap inside the span.
    const char* justify = e.hAlign == HAlign::Left ? "flex-start" : e.hAlign == HAlign::Center ? "center" : "flex-end";
    const char* align = e.vAlign == VAlign::Top ? "flex-start" : e.vAlign == VAlign::Center ? "center" : "flex-end";
    const char* textAlign = e.hAlign == HAlign::Left ? "left" : e.hAlign == HAlign::Center ? "center" : "right";
    QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;font-family:%5;font-size:%6pt;"
                                   "color:%7;justify-content:%8;align-items:%9;text-align:%10;")
                        .arg(mm(e.x), mm(e.y), mm(e.width), mm(e.height), families.join(u','))
                        .arg(font.size)
                        .arg(cssColor(e.color), QString::fromLatin1(justify), QString::fromLatin1(align),
                             QString::fromLatin1(textAlign));
    if (font.bold)
        style += QStringLiteral("font-weight:bold;");
    if (font.italic)
        style += QStringLiteral("font-style:italic;");
    if (font.underline)
        style += QStringLiteral("text-decoration:underline;");
    style += e.wordWrap ? QStringLiteral("white-space:pre-wrap;") : QStringLiteral("white-space:pre;");
    if (e.fill.isValid())
        style += QStringLiteral("background:%1;").arg(e.fill.name());
    // Escaping comes before the newline replacement, so the inserted <br> tags are the only markup
    // in the text.
    QString text = p.text.toHtmlEscaped();
    text.replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<div class=\"t\" style=\"%1\"><span>%2</span></div>\n").arg(style, text);
}

QString svgLine(double x1, double y1, double x2, double y2, const ReportElement& e)
{
    // Strokes are never thinner than 0.05 mm, so a line of width 0 still shows up.
    return QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"/>")
        .arg(num(x1), num(y1), num(x2), num(y2), cssColor(e.color), num(std::max(e.lineWidth, 0.05)));
}

QString svgFrame(const ReportElement& e)
{
    QString svg;
    // Edges are the element's box; each set frame flag adds one side as its own line.
    const double l = e.x, t = e.y, r = e.x + e.width, b = e.y + e.height;
    if (e.frame & FrameLeft)
        svg += svgLine(l, t, l, b, e);
    if (e.frame & FrameTop)
        svg += svgLine(l, t, r, t, e);
    if (e.frame & FrameRight)
        svg += svgLine(r, t, r, b, e);
    if (e.frame & FrameBottom)
        svg += svgLine(l, b, r, b, e);
    return svg;
}

QString svgBarcode(const PlacedElement& p)
{
    const ReportElement& e = p.element;
    const BarcodeModules code = encodeBarcode(e.barcode, p.text);
    if (!code.ok())
        return {};
    ReportTemplate defaults;
    // Points to millimetres times a 1.25 line height: a 10 pt font gives 10 × 25.4 / 72 ≈ 3.53 mm,
    // × 1.25 ≈ 4.41 mm reserved under the bars.
    const double textHeight =
        e.showText && !code.humanText.isEmpty() ? resolveFont(defaults, e.font).size * 25.4 / 72 * 1.25 : 0.0;
    // The bars keep at least half the height: an 8 mm barcode with 4.41 mm of text would get 3.59
    // mm, so it gets 4 mm and the text overlaps the lower part.
    const double barHeight = std::max(e.height - textHeight, e.height * 0.5);
    // The modules share the element width evenly; e.g. 95 modules in 38 mm give 0.4 mm each.
    const double module = e.width / static_cast<double>(code.modules.size());
    QString svg;
    // Runs of adjacent bar modules are merged into one rect, so a bar three modules wide is one
    // shape rather than three touching ones.
    for (size_t i = 0; i < code.modules.size();) {
        if (!code.modules[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < code.modules.size() && code.modules[end])
            ++end;
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>")
                   .arg(num(e.x + static_cast<double>(i) * module), num(e.y),
                        num(static_cast<double>(end - i) * module), num(barHeight), cssColor(e.color));
        i = end;
    }
    // The baseline sits a fifth of the text height above the bottom, and the font size is 80% of
    // the reserved height.
    if (textHeight > 0)
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"%3\" text-anchor=\"middle\" fill=\"%4\">%5</text>")
                   .arg(num(e.x + e.width / 2), num(e.y + e.height - textHeight * 0.2), num(textHeight * 0.8),
                        cssColor(e.color), code.humanText.toHtmlEscaped());
    return svg;
}

} // namespace

QPageLayout reportPageLayout(const PreparedReport& report)
{
    // pageSize holds the page as laid out; for landscape it is swapped back to upright because
    // QPageSize takes portrait dimensions and the orientation turns it: 297 × 210 becomes 210 ×
    // 297.
    const QSizeF upright =
        report.orientation == Orientation::Landscape ? report.pageSize.transposed() : report.pageSize;
    // Zero margins make the painter's drawing area the whole sheet, so element coordinates are
    // measured from the paper's corner.
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       report.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void writeReportPdf(const PreparedReport& report, QIODevice& device)
{
    constexpr int kDpi = 300;
    QPdfWriter pdf(&device);
    pdf.setCreator(QStringLiteral("禾岚进销存普及版"));
    pdf.setTitle(report.name);
    pdf.setResolution(kDpi);
    pdf.setPageLayout(reportPageLayout(report));
    QPainter painter;
    if (!painter.begin(&pdf))
        throw ReportError(QStringLiteral("无法生成 PDF 文件"));
    for (int i = 0; i < report.pageCount(); ++i) {
        if (i > 0)
            pdf.newPage();
        // The scale is device dots per millimetre: 300 / 25.4 ≈ 11.81.
        paintReportPage(painter, report.pages[static_cast<size_t>(i)], kDpi / 25.4);
    }
    painter.end();
}

void exportReportPdf(const PreparedReport& report, const QString& file)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        cannotWrite(file, out.errorString());
    writeReportPdf(report, out);
    commit(out);
}

QStringList exportReportImages(const PreparedReport& report, const QString& file, double dpi)
{
    const QFileInfo info(file);
    const QString suffix = info.suffix().toLower();
    // Only a .jpg or .jpeg suffix gives JPEG; any other suffix, or none, is written as PNG under
    // the name given.
    const bool jpeg = suffix == QStringLiteral("jpg") || suffix == QStringLiteral("jpeg");
    const QByteArray format = jpeg ? QByteArrayLiteral("JPEG") : QByteArrayLiteral("PNG");
    QStringList files;
    for (int i = 0; i < report.pageCount(); ++i) {
        // The first page keeps the given name and later ones get a number: "r.png", "r_2.png",
        // "r_3.png".
        const QString name =
            i == 0 ? file
                   : info.path() + u'/' + info.completeBaseName() + QStringLiteral("_%1.").arg(i + 1) + info.suffix();
        files << name;
    }
    // Every page is drawn before the first file is written, so a failure
    // half-way leaves no partial set behind.
    std::vector<std::unique_ptr<QSaveFile>> outs;
    for (int i = 0; i < report.pageCount(); ++i) {
        // Each file stays open in its own QSaveFile until every page is rendered, so a page that
        // fails throws before any file is committed.
        auto out = std::make_unique<QSaveFile>(files[i]);
        if (!out->open(QIODevice::WriteOnly))
            cannotWrite(files[i], out->errorString());
        QImageWriter writer(out.get(), format);
        if (jpeg)
            writer.setQuality(92);
        if (!writer.write(renderReportPage(report, i, dpi)))
            cannotWrite(files[i], writer.errorString());
        outs.push_back(std::move(out));
    }
    // Commits run only after all pages were written; a commit failing part-way throws with the
    // earlier pages already in place.
    for (auto& out : outs)
        commit(*out);
    return files;
}

QString reportHtml(const PreparedReport& report)
{
    const QSizeF size = report.pageSize;
    QString html =
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n<style>\n"
                       "body{background:#808080;margin:0;padding:8px;}\n"
                       ".page{position:relative;background:#fff;margin:0 auto 8px auto;width:%2;height:%3;"
                       "overflow:hidden;page-break-after:always;}\n"
                       ".page svg{position:absolute;left:0;top:0;pointer-events:none;}\n"
                       ".t{position:absolute;display:flex;box-sizing:border-box;padding:0 0.5mm;overflow:hidden;}\n"
                       ".i{position:absolute;}\n"
                       "@media print{body{background:none;padding:0}.page{margin:0}}\n"
                       "</style></head><body>\n")
            .arg(report.name.toHtmlEscaped(), mm(size.width()), mm(size.height()));
    for (const PreparedPage& page : report.pages) {
        html += QStringLiteral("<div class=\"page\">\n");
        QString svg;
        // Text divs go straight into the page while the vector parts collect in one SVG added
        // after them; being later in the page, the SVG draws over the text, and
        // pointer-events:none keeps the text selectable.
        for (const PlacedElement& p : page.elements) {
            const ReportElement& e = p.element;
            switch (e.kind) {
            case ElementKind::Text: html += textDiv(p); break;
            case ElementKind::Line: svg += svgLine(e.x, e.y, e.x + e.width, e.y + e.height, e); break;
            case ElementKind::Rect:
                svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\" stroke=\"%6\" "
                                      "stroke-width=\"%7\"/>")
                           .arg(num(e.x), num(e.y), num(e.width), num(e.height),
                                e.fill.isValid() ? e.fill.name() : QStringLiteral("none"),
                                e.lineWidth > 0 ? cssColor(e.color) : QStringLiteral("none"), num(e.lineWidth));
                break;
            case ElementKind::Image:
                if (!e.image.isEmpty())
                    html += QStringLiteral("<img class=\"i\" style=\"left:%1;top:%2;width:%3;height:%4;%5\" "
                                           "src=\"data:image/png;base64,%6\">\n")
                                .arg(mm(e.x), mm(e.y), mm(e.width), mm(e.height),
                                     e.keepAspect ? QStringLiteral("object-fit:contain;") : QString(),
                                     QString::fromLatin1(e.image.toBase64()));
                break;
            case ElementKind::Barcode: svg += svgBarcode(p); break;
            }
            // Lines and rectangles draw their own outline, so only the other kinds get frame
            // sides.
            if (e.kind != ElementKind::Line && e.kind != ElementKind::Rect)
                svg += svgFrame(e);
        }
        html += QStringLiteral("<svg width=\"%1\" height=\"%2\" viewBox=\"0 0 %3 %4\">%5</svg>\n</div>\n")
                    .arg(mm(size.width()), mm(size.height()), num(size.width()), num(size.height()), svg);
    }
    html += QStringLiteral("</body></html>\n");
    return html;
}

void exportReportHtml(const PreparedReport& report, const QString& file)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        cannotWrite(file, out.errorString());
    out.write(reportHtml(report).toUtf8());
    commit(out);
}

TableSnapshot reportTable(const PreparedReport& report)
{
    struct Cell {
        double x;
        const PlacedElement* element;
    };
    // Rows in print order: page, then the band printing, then the top edge.
    std::map<std::tuple<int, int, long>, std::vector<Cell>> rows;
    std::set<long> lefts;
    std::set<BandKind> repeatedSeen;
    for (int pageIndex = 0; pageIndex < report.pageCount(); ++pageIndex) {
        std::set<BandKind> onThisPage;
        for (const PlacedElement& p : report.pages[static_cast<size_t>(pageIndex)].elements) {
            if (p.element.kind != ElementKind::Text || p.band == BandKind::PageFooter)
                continue;
            // Headers repeated on later pages would only interrupt the rows.
            if (p.band == BandKind::PageHeader || p.band == BandKind::DetailHeader) {
                // A header band is kept on every page until it has shown up on one page; from the
                // next page on, its repeats are dropped.
                if (repeatedSeen.count(p.band) && !onThisPage.count(p.band))
                    continue;
                onThisPage.insert(p.band);
            }
            const long left = std::lround(p.element.x);
            // Tops are rounded to half-millimetre steps, so texts whose tops differ by under about
            // 0.25 mm land in one row.
            const long top = std::lround(p.element.y * 2);
            lefts.insert(left);
            rows[{pageIndex, p.bandInstance, top}].push_back({p.element.x, &p});
        }
        repeatedSeen.insert(onThisPage.begin(), onThisPage.end());
    }
    const std::vector<long> columns(lefts.begin(), lefts.end());
    TableSnapshot table;
    table.sheetName = report.name.isEmpty() ? QStringLiteral("报表") : report.name;
    bool first = true;
    // The first row in print order supplies the column headers; every later row becomes data.
    for (auto& [key, cells] : rows) {
        std::vector<SnapshotCell> row(columns.size());
        for (const Cell& cell : cells) {
            // Each rounded x was put into lefts, so lower_bound finds that exact column.
            const auto at = std::lower_bound(columns.begin(), columns.end(), std::lround(cell.x));
            SnapshotCell& target = row[static_cast<size_t>(at - columns.begin())];
            // Two texts in the same column and row are joined with a space, and the joined cell
            // loses its number so it is exported as text.
            if (!target.text.isEmpty()) {
                target.text += u' ' + cell.element->text;
                target.number.reset();
            } else {
                target.text = cell.element->text;
                target.number = cell.element->number;
            }
        }
        if (first) {
            for (const SnapshotCell& cell : row)
                table.headers << cell.text;
            first = false;
        } else {
            table.rows.push_back(std::move(row));
        }
    }
    return table;
}

void exportReportXlsx(const PreparedReport& report, const QString& file)
{
    QString error;
    // An empty error message from the writer is replaced by a generic message naming the file.
    if (!WriteWorkbook(file, reportTable(report), &error))
        throw ReportError(error.isEmpty() ? QStringLiteral("无法写入文件 %1").arg(file) : error);
}
