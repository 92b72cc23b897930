#pragma once

// The designer's drawing of a template: the paper with its bands stacked
// from top to bottom, each under a caption strip, and the elements on them
// as they will print (texts show their expressions). The mouse selects an
// element or a band, drags an element to move it, drags one of the eight
// handles of the selected element to resize it and drags a band's lower
// edge to change its height; positions snap to half millimetres. Delete
// asks to delete the selection, the arrow keys move it by one step (with
// Shift they resize).
//
// The canvas changes the template it is given; it announces each change
// with aboutToChange() before and changed() after, so the designer can keep
// its undo steps.

#include "reports/engine/ReportModel.h"

#include <QWidget>

struct DesignerSelection {
    int band = -1;    // index into ReportTemplate::bands; -1: nothing
    int element = -1; // index into that band's elements; -1: the band itself
    bool operator==(const DesignerSelection&) const = default;
};

class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCanvas(ReportTemplate* report, QWidget* parent = nullptr);

    void setZoom(double zoom);
    double zoom() const { return zoom_; }
    double pixelsPerMm() const;

    DesignerSelection selection() const { return selection_; }
    void setSelection(DesignerSelection selection);

    // After the template changed elsewhere (undo, the property editor).
    void refresh();

    // Where things are, in the canvas's pixels.
    QRectF captionRect(int band) const;
    QRectF bandRect(int band) const;
    QRectF elementRect(int band, int element) const;
    // Handle `index` (0 top-left, then clockwise to 7 left) of the selected element.
    QPointF handlePoint(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void selectionChanged();
    void aboutToChange();
    void changed();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };

    double bandTop(int band) const;
    ReportElement* selectedElement();
    int handleAt(QPointF point) const;
    DesignerSelection hit(QPointF point) const;
    void beginChange();
    void applyDrag(QPointF point);
    void paintBand(QPainter& painter, int band);

    ReportTemplate* report_;
    double zoom_ = 1.0;
    DesignerSelection selection_;
    Drag drag_ = Drag::None;
    int handle_ = -1;
    QPointF pressPoint_;
    ReportElement original_;
    double originalBandHeight_ = 0;
    bool changing_ = false;
};
