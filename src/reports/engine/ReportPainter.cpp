/*
 * Draws prepared report elements with QPainter at any resolution, given as dots per mm.
 * paintReportPage sets the render hints and paints a page's elements in list order, so later ones
 * cover earlier ones. renderReportPage does the same into a fresh image sized from the page in mm.
 * Each element's mm box is scaled to device units once and then drawn by kind. A line or rectangle
 * is drawn directly; any other kind gets its fill, then its content (text, image or barcode), then
 * a frame on top.
 */
#include "reports/engine/ReportPainter.h"

#include "reports/engine/ReportBarcode.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kTextPadding = 0.5; // mm between a frame and its text
// Millimetres per typographic point.
constexpr double kPointMm = 25.4 / 72;

QRectF toDevice(const QRectF& mm, double dotsPerMm)
{
    return QRectF(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm);
}

QPen linePen(const ReportElement& e, double dotsPerMm)
{
    // An invalid colour falls back to black, here and wherever the element colour is used below.
    QPen pen(e.color.isValid() ? e.color : QColor(Qt::black));
    // The width in mm is scaled to dots. Flat caps make a line end exactly at its end points, not
    // half its width beyond them.
    pen.setWidthF(e.lineWidth * dotsPerMm);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Point sizes are relative to the device's logical resolution, which for
// the screen is not the scale the page is drawn at.
//
// No shaping: Chinese and Latin text needs none, and shaping a mixed run
// such as "XS.20240305-00002" in the CJK fonts swaps the digits for
// alternate glyphs that no character maps to. A PDF names each glyph's
// character only through the font's character map, so those digits would
// vanish from its text: bill numbers could be neither found nor copied.
QFont fontFor(const QPainter& painter, const ReportElement& e, double dotsPerMm)
{
    // Elements from prepareReport already carry their family and size, so the default template
    // only adds the fallback families. A raw element with size 0 gets the default 9 pt.
    ReportTemplate defaults;
    const ResolvedFont resolved = resolveFont(defaults, e.font);
    QFont font;
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setFamilies(resolved.families);
    const int logicalDpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // Converts points to device dots (size x 25.4/72 x dotsPerMm), then dots to points at the
    // device's logical DPI (x 72/dpi). Example: 9 pt drawn at 192 dpi on a 96 dpi device gives 18
    // pt, 24 dots high, the same as 9 pt at 192 dpi. The result is at least 0.5 pt; with no
    // device, 96 dpi is assumed.
    font.setPointSizeF(std::max(0.5, resolved.size * dotsPerMm * 25.4 / std::max(1, logicalDpi)));
    font.setBold(resolved.bold);
    font.setItalic(resolved.italic);
    font.setUnderline(resolved.underline);
    return font;
}

void drawFrame(QPainter& painter, const ReportElement& e, const QRectF& r, double dotsPerMm)
{
    if (e.frame == FrameNone)
        return;
    painter.setPen(linePen(e, dotsPerMm));
    painter.setBrush(Qt::NoBrush);
    // Each side is its own bit, so FrameLeft | FrameBottom draws only those two.
    if (e.frame & FrameLeft)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (e.frame & FrameTop)
        painter.drawLine(r.topLeft(), r.topRight());
    if (e.frame & FrameRight)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (e.frame & FrameBottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

int alignmentFlags(const ReportElement& e)
{
    int flags = 0;
    switch (e.hAlign) {
    case HAlign::Left: flags |= Qt::AlignLeft; break;
    case HAlign::Center: flags |= Qt::AlignHCenter; break;
    case HAlign::Right: flags |= Qt::AlignRight; break;
    }
    switch (e.vAlign) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Center: flags |= Qt::AlignVCenter; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
    }
    if (e.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

void drawText(QPainter& painter, const PlacedElement& p, const QRectF& r, double dotsPerMm)
{
    const ReportElement& e = p.element;
    // Padding goes only on the left and right; vertical alignment uses the full height.
    const QRectF inner = r.adjusted(kTextPadding * dotsPerMm, 0, -kTextPadding * dotsPerMm, 0);
    painter.save();
    // Clipped to the whole box, so text that is too long or too tall is cut at the element's edge;
    // IntersectClip keeps any clip already set.
    painter.setClipRect(r, Qt::IntersectClip);
    painter.setFont(fontFor(painter, e, dotsPerMm));
    painter.setPen(e.color.isValid() ? e.color : QColor(Qt::black));
    painter.drawText(inner, alignmentFlags(e), p.text);
    painter.restore();
}

void drawImage(QPainter& painter, const ReportElement& e, const QRectF& r)
{
    // Decoded on each paint. Bytes that do not decode draw nothing, which leaves only the fill and
    // the frame.
    const QImage image = QImage::fromData(e.image);
    if (image.isNull())
        return;
    QRectF target = r;
    if (e.keepAspect) {
        QSizeF size = image.size();
        // Scaled to fit and centred. Example: a 100 x 50 image in a 40 x 40 box becomes 40 x 20,
        // with 10 above and 10 below.
        size.scale(r.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(), size);
        target.moveCenter(r.center());
    }
    painter.drawImage(target, image);
}

void drawBarcode(QPainter& painter, const PlacedElement& p, const QRectF& r, double dotsPerMm)
{
    const ReportElement& e = p.element;
    const BarcodeModules code = encodeBarcode(e.barcode, p.text);
    QFont font = fontFor(painter, e, dotsPerMm);
    if (!code.ok()) {
        // A bad code shows why instead of bars that would scan wrong.
        painter.save();
        painter.setFont(font);
        painter.setPen(Qt::red);
        // The message and the data fill the whole box in red, centred and wrapped.
        painter.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, code.error + QStringLiteral("\n") + p.text);
        painter.restore();
        return;
    }
    ReportTemplate defaults;
    // Room for one line of the human-readable text: the font size in mm times 1.25 for line
    // spacing. Example: 9 pt is about 3.18 mm, so about 3.97 mm, in dots.
    const double textHeight = e.showText && !code.humanText.isEmpty()
                                  ? resolveFont(defaults, e.font).size * kPointMm * 1.25 * dotsPerMm
                                  : 0.0;
    // The bars keep at least half the box height, even when the text would need more.
    const double barHeight = std::max(r.height() - textHeight, r.height() * 0.5);
    // The modules share the width evenly and may be fractions of a dot. Example: 95 modules in a
    // 40 mm box are about 0.42 mm each.
    const double module = r.width() / static_cast<double>(code.modules.size());
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(e.color.isValid() ? e.color : QColor(Qt::black));
    // Each run of dark modules is drawn as one rectangle from its first module to its last.
    for (size_t i = 0; i < code.modules.size();) {
        if (!code.modules[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < code.modules.size() && code.modules[end])
            ++end;
        painter.drawRect(QRectF(r.left() + static_cast<double>(i) * module, r.top(),
                                static_cast<double>(end - i) * module, barHeight));
        i = end;
    }
    if (textHeight > 0) {
        painter.setFont(font);
        painter.setPen(e.color.isValid() ? e.color : QColor(Qt::black));
        // The text goes in the space under the bars, centred and aligned to that space's top.
        painter.drawText(QRectF(r.left(), r.top() + barHeight, r.width(), r.height() - barHeight),
                         Qt::AlignHCenter | Qt::AlignTop, code.humanText);
    }
    painter.restore();
}

} // namespace

void paintReportElement(QPainter& painter, const PlacedElement& p, double dotsPerMm)
{
    const ReportElement& e = p.element;
    // The element's box in mm, already in paper coordinates from prepareReport, scaled to device
    // units.
    const QRectF r = toDevice(QRectF(e.x, e.y, e.width, e.height), dotsPerMm);
    painter.save();
    switch (e.kind) {
    case ElementKind::Line:
        painter.setPen(linePen(e, dotsPerMm));
        // A line runs corner to corner of its box: a height of 0 gives a horizontal line, a width
        // of 0 a vertical one.
        painter.drawLine(r.topLeft(), r.bottomRight());
        break;
    case ElementKind::Rect:
        // A line width of 0 means no outline, and an invalid fill means no brush.
        painter.setPen(e.lineWidth > 0 ? linePen(e, dotsPerMm) : QPen(Qt::NoPen));
        painter.setBrush(e.fill.isValid() ? QBrush(e.fill) : QBrush(Qt::NoBrush));
        painter.drawRect(r);
        break;
    case ElementKind::Text:
    case ElementKind::Image:
    case ElementKind::Barcode:
        // The fill goes first, under the content; the frame is drawn last, on top of both.
        if (e.fill.isValid())
            painter.fillRect(r, e.fill);
        if (e.kind == ElementKind::Text)
            drawText(painter, p, r, dotsPerMm);
        else if (e.kind == ElementKind::Image)
            drawImage(painter, e, r);
        else
            drawBarcode(painter, p, r, dotsPerMm);
        drawFrame(painter, e, r, dotsPerMm);
        break;
    }
    painter.restore();
}

void paintReportPage(QPainter& painter, const PreparedPage& page, double dotsPerMm)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PlacedElement& e : page.elements)
        paintReportElement(painter, e, dotsPerMm);
}

QImage renderReportPage(const PreparedReport& report, int index, double dpi, const QColor& background)
{
    const double dotsPerMm = dpi / 25.4;
    // Rounded to whole dots and at least 1 x 1. Example: A4 at 96 dpi is 3.78 dots/mm, so 794 x
    // 1123.
    QImage image(std::max(1, qRound(report.pageSize.width() * dotsPerMm)),
                 std::max(1, qRound(report.pageSize.height() * dotsPerMm)), QImage::Format_RGB32);
    // Stores the resolution in the image, so its physical size can be read back from it.
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(background);
    // An index outside the pages gives a blank page in the background colour.
    if (index >= 0 && index < report.pageCount()) {
        QPainter painter(&image);
        paintReportPage(painter, report.pages[static_cast<size_t>(index)], dotsPerMm);
    }
    return image;
}
