#pragma once

// The pages of a prepared report on screen, one at a time, with page
// navigation and zoom. The preview window and the designer's preview tab
// both show pages through it.

#include "reports/engine/ReportLayout.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

class ReportPageView : public QWidget {
    Q_OBJECT
public:
    explicit ReportPageView(QWidget* parent = nullptr);

    void setReport(PreparedReport report);
    const PreparedReport& report() const { return report_; }

    int currentPage() const { return page_; } // from 0
    void showPage(int index);                 // clamped to the pages there are
    double zoom() const { return zoom_; }     // 1.0 = actual size
    void setZoom(double zoom);                // clamped to 0.25 .. 4

    QPushButton* btnFirst = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnLast = nullptr;
    QPushButton* btnZoomOut = nullptr;
    QPushButton* btnZoomIn = nullptr;
    QComboBox* cbZoom = nullptr;
    QLabel* lblPage = nullptr; // "第 1 页 / 共 3 页"
    QLabel* pageImage = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();

    PreparedReport report_;
    int page_ = 0;
    double zoom_ = 1.0;
    QScrollArea* scroll_ = nullptr;
};
