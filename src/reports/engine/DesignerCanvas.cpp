/*
 * Draws a report template as caption strips and band areas stacked on grey, and turns mouse and
 * key input into edits of that template. All geometry comes from bandTop, which sums the bands
 * above, through captionRect, bandRect and elementRect; hit tests and painting use those
 * rectangles, so both follow the zoom through pixelsPerMm. A press records pressPoint_, the drag
 * kind and a copy of the element or band height, and every move and the release recompute from
 * that copy, so snapping never accumulates. beginChange emits aboutToChange once per drag, and
 * changed follows each change.
 */
#include "reports/engine/DesignerCanvas.h"

#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportPainter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kOuter = 20;    // px of grey around the paper
constexpr double kCaption = 18;  // px of a band's caption strip
constexpr double kGap = 2;       // px between bands
constexpr double kHandle = 4;    // px, half a handle's side
// snap() and the arrow keys both step by this grid.
constexpr double kGrid = 0.5;    // mm
constexpr double kMinSize = 1.0; // mm, smallest box the mouse can make

// Rounds to the nearest grid step: 3.26 mm is round(6.52) = 7 steps, so 3.5 mm; exact halves round
// away from zero.
double snap(double mm)
{
    return std::round(mm / kGrid) * kGrid;
}

// A sample the designer can draw for a barcode whose data is an expression.
QString barcodeSample(const ReportElement& e)
{
    // Text without '[' is drawn as it is; an expression has no value in the designer, so a fixed
    // sample chosen by barcode type is drawn instead.
    if (!e.text.contains(u'['))
        return e.text;
    return e.barcode == BarcodeType::Ean13 ? QStringLiteral("690123456789") : QStringLiteral("HOLM-1234");
}

} // namespace

DesignerCanvas::DesignerCanvas(ReportTemplate* report, QWidget* parent) : QWidget(parent), report_(report)
{
    setObjectName(QStringLiteral("designerCanvas"));
    setAccessibleName(QStringLiteral("设计区"));
    // Strong focus lets Delete and the arrow keys reach the canvas after a click, mouse tracking
    // delivers moves without a pressed button so the cursor can change over handles, and since
    // paintEvent fills the whole widget, the opaque-paint attribute spares Qt from clearing it
    // first.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Logical DPI divided by 25.4 mm per inch, times the zoom: 96 dpi at zoom 1 gives about 3.78 px
// per mm.
double DesignerCanvas::pixelsPerMm() const
{
    return logicalDpiX() / 25.4 * zoom_;
}

void DesignerCanvas::setZoom(double zoom)
{
    // The zoom is held between a quarter and four times; refresh then resizes the canvas to the
    // new scale.
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    refresh();
}

// A band index out of range clears the selection; an element index past the band's last element
// falls back to the band itself. When the checked selection equals the current one, nothing is
// repainted and no signal is emitted.
void DesignerCanvas::setSelection(DesignerSelection selection)
{
    const int bands = static_cast<int>(report_->bands.size());
    if (selection.band < 0 || selection.band >= bands) {
        selection = {};
    } else {
        const int elements = static_cast<int>(report_->bands[static_cast<size_t>(selection.band)].elements.size());
        if (selection.element >= elements)
            selection.element = -1;
    }
    if (selection == selection_)
        return;
    selection_ = selection;
    update();
    emit selectionChanged();
}

void DesignerCanvas::refresh()
{
    setSelection(selection_); // drops a selection that no longer exists
    // updateGeometry tells layouts the hint changed and resize applies it at once, so the canvas
    // grows or shrinks with the zoom and the band heights.
    updateGeometry();
    resize(sizeHint());
    update();
}

// Adds, for each band above, its caption, its height in pixels and the gap: with bands of 10 and
// 20 mm at 3.78 px/mm, bandTop(2) = 20 + 57.8 + 95.6 = 173.4. bandTop(bands.size()) is the bottom
// of the last band, which sizeHint uses.
double DesignerCanvas::bandTop(int band) const
{
    double y = kOuter;
    for (int i = 0; i < band; ++i)
        y += kCaption + report_->bands[static_cast<size_t>(i)].height * pixelsPerMm() + kGap;
    return y;
}

// The caption strip spans the whole paper width, margins included.
QRectF DesignerCanvas::captionRect(int band) const
{
    const double ppm = pixelsPerMm();
    return QRectF(kOuter, bandTop(band), report_->page.size().width() * ppm, kCaption);
}

// The band area starts at the left margin, spans only the printable width and lies under its
// caption strip.
QRectF DesignerCanvas::bandRect(int band) const
{
    const double ppm = pixelsPerMm();
    const ReportPage& page = report_->page;
    return QRectF(kOuter + page.marginLeft * ppm, bandTop(band) + kCaption, page.printableWidth() * ppm,
                  report_->bands[static_cast<size_t>(band)].height * ppm);
}

// Element coordinates are millimetres from the band area's top-left; normalized() turns a negative
// width or height, as a line may have, into a proper rectangle, so hit tests and handles work in
// either direction.
QRectF DesignerCanvas::elementRect(int band, int element) const
{
    const double ppm = pixelsPerMm();
    const ReportElement& e = report_->bands[static_cast<size_t>(band)].elements[static_cast<size_t>(element)];
    const QPointF origin = bandRect(band).topLeft();
    return QRectF(origin.x() + e.x * ppm, origin.y() + e.y * ppm, e.width * ppm, e.height * ppm).normalized();
}

// With no element selected this returns a default point. Indices run clockwise from the top-left,
// and any index above 6 gives the middle of the left side.
QPointF DesignerCanvas::handlePoint(int index) const
{
    if (selection_.element < 0)
        return {};
    const QRectF r = elementRect(selection_.band, selection_.element);
    switch (index) {
    case 0: return r.topLeft();
    case 1: return {r.center().x(), r.top()};
    case 2: return r.topRight();
    case 3: return {r.right(), r.center().y()};
    case 4: return r.bottomRight();
    case 5: return {r.center().x(), r.bottom()};
    case 6: return r.bottomLeft();
    default: return {r.left(), r.center().y()};
    }
}

// The width is the paper plus kOuter on each side. The height runs to the bottom of the last band
// plus kOuter, and is never under 200 px, so an empty template still has room for its message.
QSize DesignerCanvas::sizeHint() const
{
    const double ppm = pixelsPerMm();
    const int bands = static_cast<int>(report_->bands.size());
    const double height = bandTop(bands) + kOuter;
    return QSize(qCeil(report_->page.size().width() * ppm + 2 * kOuter), qCeil(std::max(height, 200.0)));
}

// Null unless an element is selected, not just a band; the pointer refers into the template
// itself.
ReportElement* DesignerCanvas::selectedElement()
{
    if (selection_.band < 0 || selection_.element < 0)
        return nullptr;
    return &report_->bands[static_cast<size_t>(selection_.band)].elements[static_cast<size_t>(selection_.element)];
}

// A handle takes points within kHandle + 1 = 5 px on both axes, a 10 by 10 px square; where the
// handles of a tiny element overlap, the lowest index wins.
int DesignerCanvas::handleAt(QPointF point) const
{
    if (selection_.element < 0)
        return -1;
    for (int i = 0; i < 8; ++i) {
        const QPointF h = handlePoint(i);
        if (std::fabs(point.x() - h.x()) <= kHandle + 1 && std::fabs(point.y() - h.y()) <= kHandle + 1)
            return i;
    }
    return -1;
}

// Bands are searched from last to first, and within each band the elements come before the band
// itself, so an element wins over the band it sits on. Elements get 3 px of slack on every side
// and the band area 3 px below its edge; a point outside all of these returns the empty selection.
DesignerSelection DesignerCanvas::hit(QPointF point) const
{
    for (int b = static_cast<int>(report_->bands.size()) - 1; b >= 0; --b) {
        const auto& elements = report_->bands[static_cast<size_t>(b)].elements;
        // The element drawn last lies on top.
        for (int e = static_cast<int>(elements.size()) - 1; e >= 0; --e)
            if (elementRect(b, e).adjusted(-3, -3, 3, 3).contains(point))
                return {b, e};
        if (bandRect(b).adjusted(0, 0, 0, 3).contains(point) || captionRect(b).contains(point))
            return {b, -1};
    }
    return {};
}

// changing_ is cleared on press and release, so aboutToChange fires once per drag, at its first
// real change, and a plain click emits nothing.
void DesignerCanvas::beginChange()
{
    if (!changing_) {
        changing_ = true;
        emit aboutToChange();
    }
}

// The tests run in order: a handle of the selected element first, then any band's lower edge, then
// elements and bands. changing_ and drag_ are reset so nothing from an earlier press carries over.
void DesignerCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPointF p = event->position();
    pressPoint_ = p;
    changing_ = false;
    drag_ = Drag::None;
    // handleAt finds no handle without a selected element, so selectedElement() is non-null here;
    // original_ keeps the element as it was at the press.
    if ((handle_ = handleAt(p)) >= 0) {
        drag_ = Drag::Resize;
        original_ = *selectedElement();
        return;
    }
    // The lower edge of a band: its height (before the elements, since a
    // frame often covers the whole band).
    for (int b = 0; b < static_cast<int>(report_->bands.size()); ++b) {
        const QRectF r = bandRect(b);
        // A press within 3 px of the band's bottom edge and inside its width selects the band and
        // starts a height drag.
        if (std::fabs(p.y() - r.bottom()) <= 3 && p.x() >= r.left() && p.x() <= r.right()) {
            setSelection({b, -1});
            drag_ = Drag::BandHeight;
            originalBandHeight_ = report_->bands[static_cast<size_t>(b)].height;
            return;
        }
    }
    // The selected element stays selected where others overlap it, so it
    // can be dragged out from under them.
    const bool onSelected =
        selection_.element >= 0 && elementRect(selection_.band, selection_.element).adjusted(-3, -3, 3, 3).contains(p);
    if (!onSelected)
        setSelection(hit(p));
    // Only an element starts a move; pressing on a band or on empty space only selects, and drag_
    // stays None.
    if (ReportElement* e = selectedElement()) {
        drag_ = Drag::Move;
        original_ = *e;
    }
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    // With no drag, or once the left button is up, a move only updates the cursor over the
    // handles.
    if (drag_ == Drag::None || !(event->buttons() & Qt::LeftButton)) {
        const int h = handleAt(p);
        // The shapes follow the handle order: corners 0 and 4 share one diagonal and 2 and 6 the
        // other, 1 and 5 are vertical, and 3 and 7 horizontal.
        static const Qt::CursorShape shapes[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                                  Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                  Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        setCursor(h >= 0 ? shapes[h] : Qt::ArrowCursor);
        return;
    }
    applyDrag(p);
}

void DesignerCanvas::applyDrag(QPointF p)
{
    const double ppm = pixelsPerMm();
    // Offsets are millimetres from the press point, not from the last move: 38 px to the right at
    // 3.78 px/mm is about 10 mm.
    const double dx = (p.x() - pressPoint_.x()) / ppm;
    const double dy = (p.y() - pressPoint_.y()) / ppm;
    // Before a change has begun, movement under 2 px on both axes is ignored, so a click moves
    // nothing. Once a drag is under way, small offsets apply normally, so the item can return to
    // where it started.
    if (!changing_ && std::fabs(p.x() - pressPoint_.x()) < 2 && std::fabs(p.y() - pressPoint_.y()) < 2)
        return; // a click, not a drag
    if (drag_ == Drag::BandHeight) {
        beginChange();
        // The new height is the snapped original height plus the offset, never under 2 mm; refresh
        // is needed because the bands below move and the canvas size changes.
        report_->bands[static_cast<size_t>(selection_.band)].height = std::max(2.0, snap(originalBandHeight_ + dy));
        refresh();
        emit changed();
        return;
    }
    ReportElement* e = selectedElement();
    if (!e)
        return;
    beginChange();
    const ReportBand& band = report_->bands[static_cast<size_t>(selection_.band)];
    // A line may shrink to zero length; every other kind keeps at least kMinSize.
    const double minSize = e->kind == ElementKind::Line ? 0.0 : kMinSize;
    if (drag_ == Drag::Move) {
        // A move keeps the whole element inside the printable width and the band height, using its
        // size at the press with negative sizes counted as zero: 50 mm wide on 190 mm of printable
        // width allows x from 0 to 140. An element larger than the band can only sit at 0.
        const double maxX = std::max(0.0, report_->page.printableWidth() - std::max(0.0, original_.width));
        const double maxY = std::max(0.0, band.height - std::max(0.0, original_.height));
        e->x = std::clamp(snap(original_.x + dx), 0.0, maxX);
        e->y = std::clamp(snap(original_.y + dy), 0.0, maxY);
    } else {
        // A resize moves only the sides its handle touches: left for 0, 6 and 7, right for 2, 3
        // and 4, top for 0, 1 and 2, bottom for 4, 5 and 6. No side can pass the opposite side
        // less minSize: dragging handle 0 of an element at x = 10, width 50, by 60 mm to the right
        // gives left = min(70, 59) = 59.
        double left = original_.x, top = original_.y;
        double right = original_.x + original_.width, bottom = original_.y + original_.height;
        if (handle_ == 0 || handle_ == 6 || handle_ == 7)
            left = std::min(snap(left + dx), right - minSize);
        if (handle_ == 2 || handle_ == 3 || handle_ == 4)
            right = std::max(snap(right + dx), left + minSize);
        if (handle_ == 0 || handle_ == 1 || handle_ == 2)
            top = std::min(snap(top + dy), bottom - minSize);
        if (handle_ == 4 || handle_ == 5 || handle_ == 6)
            bottom = std::max(snap(bottom + dy), top + minSize);
        // A side pulled past the band origin stops at 0 while the opposite side stays where it is,
        // so the size shrinks by the overflow.
        e->x = std::max(0.0, left);
        e->y = std::max(0.0, top);
        e->width = right - e->x;
        e->height = bottom - e->y;
    }
    // Only a repaint is needed here, because element changes don't alter the canvas size.
    update();
    emit changed();
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    // The final position is applied before the drag ends; the state is then cleared so the next
    // press starts fresh.
    if (event->button() == Qt::LeftButton && drag_ != Drag::None) {
        applyDrag(event->position());
        drag_ = Drag::None;
        changing_ = false;
    }
}

void DesignerCanvas::keyPressEvent(QKeyEvent* event)
{
    // Delete only sends a request, and only when a band or element is selected; the receiver does
    // the deleting.
    if (event->key() == Qt::Key_Delete) {
        if (selection_.band >= 0)
            emit deleteRequested();
        return;
    }
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    // Every other key goes to QWidget's default handling.
    default: QWidget::keyPressEvent(event); return;
    }
    ReportElement* e = selectedElement();
    if (!e)
        return;
    // Each key press is announced on its own, so every step is a separate change.
    emit aboutToChange();
    // Shift with Left or Right changes the width, and with Up or Down the height, by 0.5 mm,
    // keeping the same minimum as mouse resizing. Without Shift the element moves by 0.5 mm, and
    // its position is only kept from going negative.
    if (event->modifiers() & Qt::ShiftModifier) {
        e->width = std::max(e->kind == ElementKind::Line ? 0.0 : kMinSize, e->width + dx * kGrid);
        e->height = std::max(e->kind == ElementKind::Line ? 0.0 : kMinSize, e->height + dy * kGrid);
    } else {
        e->x = std::max(0.0, e->x + dx * kGrid);
        e->y = std::max(0.0, e->y + dy * kGrid);
    }
    update();
    emit changed();
}

// Draws one band in three layers: the caption strip, white paper across the full page width behind
// the band with a dotted outline of the band area, and then its elements.
void DesignerCanvas::paintBand(QPainter& painter, int b)
{
    const ReportBand& band = report_->bands[static_cast<size_t>(b)];
    const double ppm = pixelsPerMm();
    const QRectF caption = captionRect(b);
    // The caption is highlighted only when the band itself is selected, not one of its elements.
    const bool selected = selection_.band == b && selection_.element < 0;
    painter.fillRect(caption, selected ? QColor(0xC8, 0xDC, 0xF5) : QColor(0xE8, 0xE8, 0xE8));
    painter.setPen(QColor(0x50, 0x50, 0x50));
    painter.setFont(font());
    QString title = bandKindCaption(band.kind);
    // A detail band with more than one column shows the column count in its caption.
    if (band.kind == BandKind::Detail && band.columns > 1)
        title += QStringLiteral("（%1 列）").arg(band.columns);
    painter.drawText(caption.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title);

    const QRectF area = bandRect(b);
    painter.fillRect(QRectF(kOuter, area.top(), report_->page.size().width() * ppm, area.height()), Qt::white);
    painter.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1, Qt::DotLine));
    painter.drawRect(area);

    painter.save();
    // Translating to the band's top-left lets paintReportElement use each element's own millimetre
    // coordinates.
    painter.translate(area.topLeft());
    for (const ReportElement& e : band.elements) {
        PlacedElement placed;
        placed.element = e;
        // Each element is painted from a copy whose font carries the family and size the template
        // resolves, so the drawing matches the print without changing the template.
        const ResolvedFont font = resolveFont(*report_, e.font);
        placed.element.font.family = font.families.value(0);
        placed.element.font.size = font.size;
        placed.text = e.kind == ElementKind::Barcode ? barcodeSample(e) : e.text;
        paintReportElement(painter, placed, ppm);
        // Text elements with no frame get a light dotted outline, so they can still be seen and
        // grabbed.
        if (e.kind == ElementKind::Text && e.frame == FrameNone) {
            painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(e.x * ppm, e.y * ppm, e.width * ppm, e.height * ppm));
        }
    }
    painter.restore();
}

// Paints the grey background, every band, a message when there are no bands, and last the
// selection outline with its eight handles, so these stay above every element.
void DesignerCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    for (int b = 0; b < static_cast<int>(report_->bands.size()); ++b)
        paintBand(painter, b);
    if (report_->bands.empty()) {
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("没有区域：请先添加区域"));
    }
    if (selection_.element >= 0) {
        const QRectF r = elementRect(selection_.band, selection_.element);
        painter.setPen(QPen(QColor(0x1F, 0x5F, 0xA8), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        painter.setPen(QColor(0x1F, 0x5F, 0xA8));
        painter.setBrush(Qt::white);
        for (int i = 0; i < 8; ++i) {
            const QPointF h = handlePoint(i);
            painter.drawRect(QRectF(h.x() - kHandle, h.y() - kHandle, 2 * kHandle, 2 * kHandle));
        }
    }
}
